#!/usr/bin/env bash
# Whole-program timing: lumora-batch loading a 24-megapixel JPEG and writing it back at quality 95,
# against djpeg plus cjpeg with the same encoder settings on the same file. Prints medians of N runs.
# Usage: bench/jpeg_roundtrip.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 6000 x 4000 photograph: a real camera picture tiled to size, so the content compresses like a photo.
djpeg -ppm -outfile "$work/tile.ppm" "$here/tests/data/hdr_canon_hdr_YES.jpg"
python3 - "$work/tile.ppm" "$work/big.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
W, H = 6000, 4000
rows = [pixels[y * w * 3:(y + 1) * w * 3] for y in range(h)]
out = bytearray(b'P6\n%d %d\n255\n' % (W, H))
for y in range(H):
    row = rows[y % h]
    out += (row * (W // w + 1))[:W * 3]
open(sys.argv[2], 'wb').write(out)
PY
settings=(-quality 95 -baseline -dct float -sample 2x2,1x1,1x1)
cjpeg "${settings[@]}" -outfile "$work/photo.jpg" "$work/big.ppm"
rm "$work/big.ppm" "$work/tile.ppm"

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

lumora=()
reference=()
for _ in $(seq "$runs"); do
  t0=$(now)
  "$build/cli/lumora-batch" --no-enhance --no-sharpen --no-resize --postfix -out "$work/photo.jpg" >/dev/null
  t1=$(now)
  djpeg -outfile "$work/decoded.ppm" "$work/photo.jpg"
  cjpeg "${settings[@]}" -outfile "$work/reference.jpg" "$work/decoded.ppm"
  t2=$(now)
  lumora+=($(( (t1 - t0) / 1000000 )))
  reference+=($(( (t2 - t1) / 1000000 )))
done
l=$(printf '%s\n' "${lumora[@]}" | median)
r=$(printf '%s\n' "${reference[@]}" | median)
echo "24 MP JPEG, load and write at quality 95, median of $runs runs"
echo "  lumora-batch:   $l ms"
echo "  djpeg + cjpeg:  $r ms"
awk -v l="$l" -v r="$r" 'BEGIN { printf "  ratio:          %.2f\n", l / r }'
