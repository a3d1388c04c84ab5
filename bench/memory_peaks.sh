#!/usr/bin/env bash
# Peak memory and time of lumora-batch (one job) on hostile and large inputs, each made here from a few bytes
# or by a short script: a refused picture should cost little, an accepted one about 6 bytes a pixel plus a
# constant. Prints one line per input: peak resident memory, seconds, exit status, the first line of errors.
# Needs python3, GNU time (time) and cjpeg (libjpeg-turbo-progs).
# Usage: bench/memory_peaks.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
batch="$build/cli/lumora-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys, zlib

work = sys.argv[1]

def chunk(kind, data, length=None):
    body = kind + data
    return struct.pack('>I', len(data) if length is None else length) + body + struct.pack('>I', zlib.crc32(body))

def png(width, height, depth, colour, rows):
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', rows) + chunk(b'IEND', b'')

def save(name, data):
    open(f'{work}/{name}', 'wb').write(data)

# An iTXt chunk that declares 1 GiB and holds nothing: 57 bytes.
save('itxt-1gib.png', b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))
     + struct.pack('>I', 1 << 30) + b'iTXt')

# An icon whose picture is a 20000 x 20000 PNG, over the default pixel limit.
row = b'\x00' + b'\x00' * 20000 * 3
inner = png(20000, 20000, 8, 2, zlib.compress(row * 20000, 9))
save('ico-huge-png.ico', struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 0, 0, 0, 0, 1, 32, len(inner), 22) + inner)

# A legal 16-bit RGBA PNG of 36 million pixels.
row = b'\x00' + bytes(range(256)) * (6000 * 8 // 256) + b'\x00' * (6000 * 8 % 256)
save('rgba16-36mp.png', png(6000, 6000, 16, 6, zlib.compress(row * 6000, 1)))

# Headers that declare 15000 x 15000 with a few bytes of data.
bmp_info = struct.pack('<IiiHHIIiiII', 40, 15000, 15000, 1, 24, 0, 0, 2835, 2835, 0, 0)
save('bmp-15000-short.bmp', b'BM' + struct.pack('<IHHI', 54 + 16, 0, 0, 54) + bmp_info + b'\x80' * 16)
entries = [(256, 4, 1, 15000), (257, 4, 1, 15000), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
           (273, 4, 1, 8 + 2 + 9 * 12 + 4), (277, 3, 1, 1), (278, 4, 1, 15000), (279, 4, 1, 15000 * 15000)]
ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', *e) for e in entries) + b'\x00' * 4
save('tiff-15000-short.tif', b'II*\x00' + struct.pack('<I', 8) + ifd + b'\x80' * 16)
PY

# A JPEG whose frame declares 15000 x 15000: a small picture's stream with its size bytes changed.
python3 -c "import sys; sys.stdout.buffer.write(b'P5\n16 16\n255\n' + bytes(256))" | cjpeg -quality 95 >"$work/small.jpg"
python3 - "$work/small.jpg" "$work/jpeg-15000-short.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
sof = data.index(b'\xff\xc0')
data[sof + 5:sof + 9] = (15000).to_bytes(2, 'big') * 2
open(sys.argv[2], 'wb').write(data)
PY

# A progressive JPEG followed by hundreds of scans that add nothing.
python3 -c "import sys; sys.stdout.buffer.write(b'P5\n6000 6000\n255\n' + bytes(6000 * 6000))" |
    cjpeg -progressive -quality 80 >"$work/progressive.jpg"
python3 - "$work/progressive.jpg" "$work/jpeg-990-scans.jpg" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
# The last scan refines the lowest AC bit; repeating it adds no information, only decoding work.
last = data.rindex(b'\xff\xda')
scan = data[last:-2]
open(sys.argv[2], 'wb').write(data[:-2] + scan * 990 + b'\xff\xd9')
PY

printf '%-24s %10s %8s %5s  %s\n' input "peak MiB" seconds exit "first error line"
for input in itxt-1gib.png ico-huge-png.ico rgba16-36mp.png bmp-15000-short.bmp tiff-15000-short.tif \
    jpeg-15000-short.jpg jpeg-990-scans.jpg; do
    set +e
    /usr/bin/time -f '%M %e' -o "$work/time" "$batch" --jobs 1 --quiet --no-resize --subfolder out \
        "$work/$input" 2>"$work/err"
    status=$?
    set -e
    read -r kib seconds < <(tail -1 "$work/time")
    printf '%-24s %10d %8s %5d  %s\n' "$input" $((kib / 1024)) "$seconds" "$status" \
        "$(head -c 100 "$work/err" | head -1)"
done
