#!/usr/bin/env bash
# Whole-batch timing over a corpus of 21 photographs of 0.3 to 24 megapixels (real camera pictures from
# tests/data, tiled to camera sizes so that they compress like photos), with the default options (stretch,
# fit within 800 x 800 with the Lanczos kernel, sharpen, quality 95), side by side in one run with:
#   the floor: libjpeg-turbo's full decode of each picture plus the float-DCT quality-95 encode of its
#              800-pixel result, file by file (no tool that decodes at full size can beat it);
#   vipsthumbnail (one process for all, if installed: libvips-tools) and ImageMagick's equivalent chain (if
#   installed);
#   the window's Go over the same pictures (copies, previews on), timed from the click to the batch's end.
# Then the 24-megapixel photo alone against its floor and against the least an exact result can cost (its
# decode into a picture kept whole, at 4 and at 3 bytes a pixel, and nothing else), each on cold memory and on
# memory just freed, and lumora-batch's peak memory on it. Prints medians of N runs and their ratios.
# Needs djpeg/cjpeg (libjpeg-turbo-progs), python3 and GNU time; the window's timing needs a display or
# QT_QPA_PLATFORM=offscreen.
# Usage: bench/corpus_compare.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-5}
batch="$build/cli/lumora-batch"
window="$build/bench/WindowGoTimer"
held="$build/bench/HeldDecodeBound"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The corpus: three photos, each at seven sizes.
mkdir "$work/corpus"
sizes=(640x480 1024x768 1600x1200 2048x1536 3264x2448 4000x3000 6000x4000)
n=0
for photo in hdr_canon_hdr_YES gps_DSCN0012 exif-org_sanyo-vpcsx550; do
  djpeg -ppm -outfile "$work/tile.ppm" "$here/tests/data/$photo.jpg"
  for size in "${sizes[@]}"; do
    n=$((n + 1))
    python3 - "$work/tile.ppm" "$work/big.ppm" "${size%x*}" "${size#*x}" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
rows = [parts[3][y * w * 3:(y + 1) * w * 3] for y in range(h)]
W, H = int(sys.argv[3]), int(sys.argv[4])
out = bytearray(b'P6\n%d %d\n255\n' % (W, H))
for y in range(H):
    out += (rows[y % h] * (W // w + 1))[:W * 3]
open(sys.argv[2], 'wb').write(out)
PY
    cjpeg -quality 92 -outfile "$work/corpus/$(printf '%02d' "$n")-$photo-$size.jpg" "$work/big.ppm"
  done
done
rm -f "$work/tile.ppm" "$work/big.ppm"
big=$(ls "$work"/corpus/*hdr_canon*-6000x4000.jpg)

# The 800-pixel results as pictures for the floor's encoder.
mkdir "$work/small"
"$batch" --jobs 2 --quiet --subfolder out "$work"/corpus/*.jpg
for result in "$work"/corpus/out/*.jpg; do djpeg -outfile "$work/small/$(basename "$result" .jpg).ppm" "$result"; done
rm -r "$work/corpus/out"
settings=(-quality 95 -baseline -dct float -sample 2x2,1x1,1x1)
cat >"$work/floor.sh" <<FLOOR
for picture in "\$@"; do
  djpeg "\$picture" >/dev/null
  cjpeg ${settings[*]} -outfile "$work/floor.jpg" "$work/small/\$(basename "\$picture" .jpg).ppm"
done
FLOOR

ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); echo $(((t1 - t0) / 1000000)); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
fresh() { rm -rf "$work/corpus/out" "$work"/corpus/*-lumora.jpg; }

floor=() one=() two=() vips=() magick=() go=() floor_big=()
for _ in $(seq "$runs"); do
  floor+=("$(ms sh "$work/floor.sh" "$work"/corpus/*.jpg)")
  fresh; one+=("$(ms "$batch" --jobs 1 --subfolder out "$work"/corpus/*.jpg)")
  # Right after lumora-batch, so that the two meet the machine in the same state.
  if [ -x "$window" ]; then
    fresh; go+=("$("$window" "$work"/corpus/*.jpg 2>/dev/null | tail -1)")
  fi
  fresh; two+=("$(ms "$batch" --jobs 2 --subfolder out "$work"/corpus/*.jpg)")
  if command -v vipsthumbnail >/dev/null; then
    fresh; mkdir -p "$work/corpus/out"
    vips+=("$(ms vipsthumbnail --size 800x800 -o "$work/corpus/out/%s.jpg[Q=95]" "$work"/corpus/*.jpg)")
  fi
  if command -v convert >/dev/null; then
    fresh; mkdir -p "$work/corpus/out"
    magick+=("$(ms sh -c 'for p; do convert "$p" -auto-level -filter Lanczos -resize 800x800 -sharpen 0x1 \
                          -quality 95 "${p%/*}/out/${p##*/}"; done' sh "$work"/corpus/*.jpg)")
  fi
done

# The 24-megapixel photo alone. Memory that no program has used for a few seconds costs this kind of machine
# about 2 ms a MiB to hand out again, memory freed a moment ago next to nothing; so each command that keeps
# the picture runs twice in a row after a pause, first on cold memory, then on what the first run left.
cold_then_warm() { # cold_then_warm COLD-TIMES WARM-TIMES COMMAND...
  local -n cold_times=$1 warm_times=$2
  shift 2
  sleep 3; fresh; cold_times+=("$(ms "$@")")
  fresh; warm_times+=("$(ms "$@")")
}
one_cold=() one_warm=() held4_cold=() held4_warm=() held3_cold=() held3_warm=()
for _ in $(seq "$runs"); do
  floor_big+=("$(ms sh "$work/floor.sh" "$big")")
  cold_then_warm one_cold one_warm "$batch" --jobs 1 --subfolder out "$big"
  cold_then_warm held4_cold held4_warm "$held" "$big" 4
  cold_then_warm held3_cold held3_warm "$held" "$big" 3
done
fresh
peak_kb=$(/usr/bin/time -f %M "$batch" --jobs 1 --subfolder out "$big" 2>&1 >/dev/null | tail -1)

f=$(printf '%s\n' "${floor[@]}" | median)
o=$(printf '%s\n' "${one[@]}" | median)
t=$(printf '%s\n' "${two[@]}" | median)
echo "21 photos of 0.3 to 24 megapixels, medians of $runs runs (ms, and times the floor)"
echo "  floor (djpeg + cjpeg, file by file)  $f"
echo "  lumora-batch --jobs 1                $o  $(ratio "$o" "$f")"
echo "  lumora-batch --jobs 2                $t  $(ratio "$t" "$f")"
if [ ${#vips[@]} -gt 0 ]; then v=$(printf '%s\n' "${vips[@]}" | median); echo "  vipsthumbnail                        $v  $(ratio "$v" "$f")"; fi
if [ ${#magick[@]} -gt 0 ]; then m=$(printf '%s\n' "${magick[@]}" | median); echo "  ImageMagick                          $m  $(ratio "$m" "$f")"; fi
if [ ${#go[@]} -gt 0 ]; then
  g=$(printf '%s\n' "${go[@]}" | median)
  echo "  the window's Go (click to end)       $g  $(ratio "$g" "$f"); times lumora-batch --jobs 1: $(ratio "$g" "$o")"
fi
fb=$(printf '%s\n' "${floor_big[@]}" | median)
echo "the 24-megapixel photo alone, floor $fb ms; on cold memory and on memory just freed (ms, times the floor):"
for row in "lumora-batch --jobs 1:one" "its decode alone into a picture kept whole, 4 bytes a pixel:held4" \
           "the same at 3 bytes a pixel:held3"; do
  cold_name="${row##*:}_cold[@]" warm_name="${row##*:}_warm[@]"
  c=$(printf '%s\n' "${!cold_name}" | median); w=$(printf '%s\n' "${!warm_name}" | median)
  printf '  %-62s %4d %s  %4d %s\n' "${row%:*}" "$c" "$(ratio "$c" "$fb")" "$w" "$(ratio "$w" "$fb")"
done
echo "  peak memory $((peak_kb / 1024)) MiB (one full-size picture is 92 MiB)"
