#!/usr/bin/env bash
# Peak memory and time of lumora-batch (one job) on hostile and large inputs, each made here from a few bytes
# or by a short script: a refused picture should cost little, an accepted one about 6 bytes a pixel plus a
# constant. The first table gives one line per hostile input: peak resident memory, seconds, exit status,
# the first line of errors. The second gives, for a large legal picture of every format, the peak in bytes
# a pixel, with the process's own baseline (the run of a 16 x 16 JPEG) and without it.
# Needs python3, GNU time (time), cjpeg (libjpeg-turbo-progs), cwebp and img2webp (webp); heif-enc
# (libheif-examples) for the HEIC and AVIF lines, which are skipped without it; bench/heif_grid.py makes the
# grids of phones' photos from one tile heif-enc wrote, with their alpha in a grid of its own, or as a grid of
# grids.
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

# --- Bytes a pixel, for every format, on large legal pictures ---

side=6000      # 36 megapixels
heif_size=4000x3000 # HEIC and AVIF are smaller: their encoders take minutes on 36 megapixels. The 10-bit
# AVIF is 4:2:2, the one 10-bit subsampling that Debian 12's heif-enc writes with aom without failing.
python3 - "$work" "$side" "$heif_size" <<'PY'
import struct, sys, zlib

work, side = sys.argv[1], int(sys.argv[2])
heif_width, heif_height = map(int, sys.argv[3].split('x'))

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

def png(width, height, depth, rows, colour=2):
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0)
    data = zlib.compress(b''.join(b'\x00' + row for row in rows), 1)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', data) + chunk(b'IEND', b'')

def save(name, data):
    open(f'{work}/{name}', 'wb').write(data)

# Colours that vary along both axes, so that no coder shrinks the picture to nothing; each row is the one
# before shifted by a byte.
def rows(width, height, sample_bytes=1):
    base = bytes((x * 7 + (x >> 5) * 13) & 255 for x in range(width * 3 + 256))
    if sample_bytes == 2:
        base = bytes(b for v in base for b in (v, v))
    n = width * 3 * sample_bytes
    return [base[(y % 256) * sample_bytes:(y % 256) * sample_bytes + n] for y in range(height)]

picture = rows(side, side)
save('photo.ppm', b'P6\n%d %d\n255\n' % (side, side) + b''.join(picture))
save('rgb8.png', png(side, side, 8, picture))
save('rgb16.png', png(side, side, 16, rows(side, side, 2)))
heif_rows = rows(heif_width, heif_height)
save('heif8.png', png(heif_width, heif_height, 8, heif_rows))
save('heif16.png', png(heif_width, heif_height, 16, rows(heif_width, heif_height, 2)))
# Phones write their photos as grids of 512 x 512 tiles: one tile, repeated by heif_grid.py.
save('tile8.png', png(512, 512, 8, rows(512, 512)))
save('tile16.png', png(512, 512, 16, rows(512, 512, 2)))
# The same tile with alpha that runs across it, for the grids that keep their alpha in a grid of its own.
save('tile8a.png', png(512, 512, 8, [b''.join(row[3 * x:3 * x + 3] + bytes([x // 2]) for x in range(512))
                                     for row in rows(512, 512)], colour=6))

# BMP rows are bottom-up, blue first, padded to four bytes (6000 * 3 is already a multiple).
def blue_first(row):
    out = bytearray(row)
    out[0::3], out[2::3] = row[2::3], row[0::3]
    return bytes(out)
bgr = [blue_first(row) for row in picture]
info = struct.pack('<IiiHHIIiiII', 40, side, side, 1, 24, 0, side * side * 3, 2835, 2835, 0, 0)
save('photo.bmp', b'BM' + struct.pack('<IHHI', 54 + side * side * 3, 0, 0, 54) + info + b''.join(reversed(bgr)))

# An uncompressed RGB TIFF of one strip.
entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 3, 8 + 2 + 11 * 12 + 4), (259, 3, 1, 1),
           (262, 3, 1, 2), (273, 4, 1, 8 + 2 + 11 * 12 + 4 + 6), (277, 3, 1, 3), (278, 4, 1, side),
           (279, 4, 1, side * side * 3), (284, 3, 1, 1), (339, 3, 1, 1)]
ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', *e) for e in entries) + b'\x00' * 4
save('photo.tif', b'II*\x00' + struct.pack('<I', 8) + ifd + struct.pack('<HHH', 8, 8, 8) + b''.join(picture))

# GIF LZW codes of 8-bit indices, packed low bit first, each as wide as the reader expects it.
def gif_codes(codes):
    out, bits, count, width, next_free, first = bytearray(), 0, 0, 9, 258, True
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
        if code == 256:
            width, next_free, first = 9, 258, True
        elif code == 257:
            pass
        elif first:
            first = False # the reader adds no entry for the first code after a clear
        elif next_free < 4096:
            next_free += 1
            if next_free >= 1 << width and width < 12:
                width += 1
    return bytes(out) + (bytes([bits]) if count else b'')

# The codes of `pixels` of index 0: strings of 1, 2, 3... indices until the table is full, then its longest.
def gif_run(pixels):
    codes, length, longest = [256], 1, 4095 - 256
    while pixels:
        take = min(length, pixels)
        codes.append(0 if take == 1 else 256 + take)
        pixels -= take
        length = min(length + 1, longest)
    return codes + [257]

def sub_blocks(data):
    return b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b'\x00'

# A GIF whose first frame fills the screen with index 0, every pixel coded; the second frame is 1 x 1.
def gif(screen, first):
    out = b'GIF89a' + struct.pack('<HHBBB', screen, screen, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    for width, data in ((first, gif_codes(gif_run(first * first))), (1, gif_codes(gif_run(1)))):
        out += b'\x2c' + struct.pack('<HHHHB', 0, 0, width, width, 0) + bytes([8]) + sub_blocks(data)
    return out + b'\x3b'
save('photo.gif', gif(side, side))
# The small animated GIF within the pixel limit: a 15000 x 15000 screen around 1 x 1 frames, painted with
# the background colour.
save('anim-15000.gif', gif(15000, 1))
PY

cjpeg -quality 90 "$work/photo.ppm" >"$work/baseline.jpg"
cjpeg -quality 90 -progressive "$work/photo.ppm" >"$work/progressive.jpg"
cwebp -quiet -q 80 "$work/rgb8.png" -o "$work/lossy.webp"
cwebp -quiet -lossless -z 1 "$work/rgb8.png" -o "$work/lossless.webp"
img2webp -lossy -q 80 "$work/rgb8.png" "$work/rgb8.png" -o "$work/anim.webp" >/dev/null 2>&1
# The small animated WebP within the pixel limit: a 15000 x 15000 canvas around two 1 x 1 frames.
python3 -c "import sys; sys.stdout.buffer.write(b'P6\n1 1\n255\n\x80\x40\x20')" >"$work/dot.ppm"
cwebp -quiet -lossless "$work/dot.ppm" -o "$work/dot.webp"
python3 - "$work/dot.webp" "$work/anim-15000.webp" <<'PY'
import struct, sys

coded = open(sys.argv[1], 'rb').read()[12:] # the VP8L chunk of the simple file

def riff_chunk(kind, data):
    return kind + struct.pack('<I', len(data)) + data + b'\x00' * (len(data) & 1)

def le24(value):
    return struct.pack('<I', value)[:3]

canvas = 15000
chunks = riff_chunk(b'VP8X', bytes([0x12, 0, 0, 0]) + le24(canvas - 1) * 2) + riff_chunk(b'ANIM', bytes(6))
for left in (0, 2):
    chunks += riff_chunk(b'ANMF', le24(left // 2) + le24(0) + le24(0) * 2 + le24(100) + b'\x00' + coded)
open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', 4 + len(chunks)) + b'WEBP' + chunks)
PY

inputs=(baseline.jpg progressive.jpg rgb8.png rgb16.png photo.bmp photo.tif photo.gif lossy.webp
        lossless.webp anim.webp anim-15000.gif anim-15000.webp)
if command -v heif-enc >/dev/null; then
    heif-enc -q 80 -p preset=ultrafast "$work/heif8.png" -o "$work/photo8.heic" >/dev/null
    heif-enc -q 80 -b 10 -p preset=ultrafast "$work/heif16.png" -o "$work/photo10.heic" >/dev/null
    heif-enc -q 80 -p speed=9 -p chroma=420 "$work/heif8.png" -o "$work/photo8.avif" >/dev/null
    heif-enc -q 80 -b 10 -p speed=9 -p chroma=422 "$work/heif16.png" -o "$work/photo10.avif" >/dev/null
    inputs+=(photo8.heic photo10.heic photo8.avif photo10.avif)
    heif-enc -q 80 -p preset=ultrafast "$work/tile8.png" -o "$work/tile8.heic" >/dev/null
    heif-enc -q 80 -b 10 -p preset=ultrafast "$work/tile16.png" -o "$work/tile10.heic" >/dev/null
    heif-enc -q 80 -p speed=9 -p chroma=420 "$work/tile8.png" -o "$work/tile8.avif" >/dev/null
    heif-enc -q 80 -b 10 -p speed=9 -p chroma=422 "$work/tile16.png" -o "$work/tile10.avif" >/dev/null
    python3 "$here/bench/heif_grid.py" "$work/tile8.heic" 5712x4284 "$work/grid8-24mp.heic"
    python3 "$here/bench/heif_grid.py" "$work/tile10.heic" 5712x4284 "$work/grid10-24mp.heic"
    python3 "$here/bench/heif_grid.py" "$work/tile8.heic" 8064x6048 "$work/grid8-48mp.heic"
    python3 "$here/bench/heif_grid.py" "$work/tile8.avif" 6000x4000 "$work/grid8-24mp.avif"
    python3 "$here/bench/heif_grid.py" "$work/tile10.avif" 6000x4000 "$work/grid10-24mp.avif"
    inputs+=(grid8-24mp.heic grid10-24mp.heic grid8-48mp.heic grid8-24mp.avif grid10-24mp.avif)
    heif-enc -q 80 -p preset=ultrafast "$work/tile8a.png" -o "$work/tile8a.heic" >/dev/null
    heif-enc -q 80 -p speed=9 -p chroma=420 "$work/tile8a.png" -o "$work/tile8a.avif" >/dev/null
    python3 "$here/bench/heif_grid.py" "$work/tile8a.heic" 5712x4284 "$work/alphagrid8-24mp.heic"
    python3 "$here/bench/heif_grid.py" "$work/tile8a.avif" 6000x4000 "$work/alphagrid8-24mp.avif"
    python3 "$here/bench/heif_grid.py" --nested "$work/tile8.heic" 5712x4284 "$work/nestedgrid8-24mp.heic"
    inputs+=(alphagrid8-24mp.heic alphagrid8-24mp.avif nestedgrid8-24mp.heic)
else
    echo "HEIC and AVIF skipped: heif-enc (libheif-examples) is not installed"
fi

# Peak resident KiB of one picture's run.
peak_kib() {
    /usr/bin/time -f '%M' -o "$work/time" "$batch" --jobs 1 --quiet --no-resize --subfolder out "$work/$1" \
        2>"$work/err" || echo "$1: $(head -1 "$work/err")" >&2
    tail -1 "$work/time"
}
python3 -c "import sys; sys.stdout.buffer.write(b'P5\n16 16\n255\n' + bytes(256))" | cjpeg >"$work/tiny.jpg"
baseline_kib=$(peak_kib tiny.jpg)

echo
printf 'baseline: %d MiB (a 16 x 16 JPEG)\n' $((baseline_kib / 1024))
printf '%-20s %8s %12s %9s %14s %12s\n' input bytes "megapixels" "peak MiB" "B/px, with" "B/px, above"
for input in "${inputs[@]}"; do
    kib=$(peak_kib "$input")
    pixels=$(python3 - "$work/$input" <<'PY'
import sys
# The picture's size as the file declares it, read back from our own result (the JPEG's frame header).
data = open(sys.argv[1].rsplit('/', 1)[0] + '/out/' + sys.argv[1].rsplit('/', 1)[1].rsplit('.', 1)[0] + '.jpg', 'rb').read()
at = data.index(b'\xff\xc0')
height, width = int.from_bytes(data[at + 5:at + 7], 'big'), int.from_bytes(data[at + 7:at + 9], 'big')
print(width * height)
PY
)
    python3 -c "
import sys
name, size, kib, base, pixels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
print(f'{name:<20} {size:>8} {pixels / 1e6:>12.1f} {kib / 1024:>9.0f} {kib * 1024 / pixels:>14.2f} {(kib - base) * 1024 / pixels:>12.2f}')
" "$input" "$(stat -c %s "$work/$input")" "$kib" "$baseline_kib" "$pixels"
done
echo "A progressive JPEG keeps every coefficient until its last scan: 2 bytes a coefficient, 1.5 coefficients"
echo "a pixel at 4:2:0, so about 3 bytes a pixel beside the picture's 4."
echo "A single 10-bit HEIC picture is decoded at 16 bits a sample, 3 bytes a pixel at 4:2:0, then copied out"
echo "packed (2 bytes a pixel) and the decoder freed; a single AVIF picture's frame (4 bytes a pixel at 4:2:2 and"
echo "10 bits) is kept. Either goes back row by row as the picture's 4 take its place. The single pictures' peaks"
echo "come after decoding, while the picture is saved beside the file's own bytes (1 byte a pixel for these)."
echo "A lossless WebP is decoded by libwebp into a whole picture of its own (4 bytes a pixel, before its"
echo "transforms are undone) beside the picture it writes into: about 8 bytes a pixel."
