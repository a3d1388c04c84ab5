#!/usr/bin/env bash
# Whole-program timing of lumora-batch on a 24-megapixel camera-sized JPEG, side by side with the standard
# tools in one run. Prints medians of N runs and lumora-batch's peak memory.
#   1. Load and write back at quality 95 (no adjustments) against djpeg plus cjpeg with the same settings.
#   2. The whole chain (stretch, Lanczos fit within 800 x 800, sharpen, quality 95) against the floor
#      (djpeg decoding the full picture plus cjpeg encoding the 800-pixel result) and against ImageMagick.
# With a second build folder (say, of the previous commit), its whole chain is timed in the same runs and
# its result must be byte for byte the same.
# Needs djpeg/cjpeg (libjpeg-turbo-progs), python3, GNU time (time) and, for the last line, ImageMagick.
# Usage: bench/compare_tools.sh [build-dir] [runs] [baseline-build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
batch="$build/cli/lumora-batch"
baseline=${3:+$3/cli/lumora-batch}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 6000 x 4000 photograph: a real camera picture tiled to size, so the content compresses like a photo.
djpeg -ppm -outfile "$work/tile.ppm" "$here/tests/data/hdr_canon_hdr_YES.jpg"
python3 - "$work/tile.ppm" "$work/big.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
rows = [parts[3][y * w * 3:(y + 1) * w * 3] for y in range(h)]
W, H = 6000, 4000
out = bytearray(b'P6\n%d %d\n255\n' % (W, H))
for y in range(H):
    out += (rows[y % h] * (W // w + 1))[:W * 3]
open(sys.argv[2], 'wb').write(out)
PY
settings=(-quality 95 -baseline -dct float -sample 2x2,1x1,1x1)
cjpeg "${settings[@]}" -outfile "$work/photo.jpg" "$work/big.ppm"
rm "$work/big.ppm" "$work/tile.ppm"

# The 800-pixel result as a picture for the floor's encoder.
"$batch" --jobs 1 --postfix -small "$work/photo.jpg" >/dev/null
djpeg -outfile "$work/small.ppm" "$work/photo-small.jpg"

ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

if [ -n "$baseline" ]; then
  "$baseline" --jobs 1 --postfix -baseline "$work/photo.jpg" >/dev/null
  cmp -s "$work/photo-small.jpg" "$work/photo-baseline.jpg" ||
    { echo "the whole chain's result differs from the baseline's" >&2; exit 1; }
fi
# A 16 x 16 picture: its time is lumora-batch's start-up.
printf 'P6\n16 16\n255\n%0768d' 0 | cjpeg -outfile "$work/tiny.jpg"

roundtrip=() pair=() chain=() floor=() magick=() before=() startup=()
for _ in $(seq "$runs"); do
  roundtrip+=("$(ms "$batch" --jobs 1 --no-enhance --no-sharpen --no-resize --postfix -out "$work/photo.jpg")")
  pair+=("$(ms sh -c "djpeg -outfile '$work/decoded.ppm' '$work/photo.jpg' &&
                     cjpeg ${settings[*]} -outfile '$work/reference.jpg' '$work/decoded.ppm'")")
  chain+=("$(ms "$batch" --jobs 1 --postfix -chain "$work/photo.jpg")")
  [ -z "$baseline" ] || before+=("$(ms "$baseline" --jobs 1 --postfix -before "$work/photo.jpg")")
  startup+=("$(ms "$batch" --jobs 1 --postfix -tiny "$work/tiny.jpg")")
  floor+=("$(ms sh -c "djpeg '$work/photo.jpg' >/dev/null &&
                      cjpeg ${settings[*]} -outfile '$work/floor.jpg' '$work/small.ppm'")")
  if command -v convert >/dev/null; then
    magick+=("$(ms convert "$work/photo.jpg" -auto-level -resize 800x800 -sharpen 0x1 -quality 95 "$work/magick.jpg")")
  fi
done

peak_kb=$(/usr/bin/time -f %M "$batch" --jobs 1 --postfix -peak "$work/photo.jpg" 2>&1 >/dev/null | tail -1)
r=$(printf '%s\n' "${roundtrip[@]}" | median); p=$(printf '%s\n' "${pair[@]}" | median)
c=$(printf '%s\n' "${chain[@]}" | median); f=$(printf '%s\n' "${floor[@]}" | median)
echo "24-megapixel JPEG, medians of $runs runs"
echo "  load and write at quality 95:  lumora-batch $r ms, djpeg + cjpeg $p ms, ratio $(ratio "$r" "$p")"
echo "  whole chain to 800 x 800:      lumora-batch $c ms, floor $f ms, ratio $(ratio "$c" "$f")"
if [ ${#magick[@]} -gt 0 ]; then
  m=$(printf '%s\n' "${magick[@]}" | median)
  echo "                                 ImageMagick $m ms, lumora-batch / ImageMagick $(ratio "$c" "$m")"
fi
if [ ${#before[@]} -gt 0 ]; then
  b=$(printf '%s\n' "${before[@]}" | median)
  echo "                                 baseline lumora-batch $b ms, same bytes, ratio to floor $(ratio "$b" "$f")"
fi
echo "  lumora-batch on a 16 x 16 JPEG: $(printf '%s\n' "${startup[@]}" | median) ms (start-up, included above)"
echo "  whole chain peak memory:       $((peak_kb / 1024)) MiB (one full-size picture is 92 MiB)"
