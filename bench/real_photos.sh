#!/usr/bin/env bash
# Timing on photos as cameras, phones and the web write them, with the default options (stretch, fit within
# 800 x 800 with the Lanczos kernel, sharpen, quality 95), side by side in one run with the floor: libjpeg-turbo's
# full decode of each photo (djpeg) plus the float-DCT quality-95 encode of its 800-pixel result (cjpeg), two
# processes a photo. No program that decodes at full size and writes the same result can beat it.
#
# Two corpora, both made here from the folder's phone photos:
# - by default, the folder's photos as they are, together with copies of the layouts a real folder holds
#   besides: progressive (jpegtran -progressive -copy all), with an ICC profile and an XMP packet added
#   (exiftool), turned by their Orientation, a progressive mosaic of the four largest (22 megapixels); and the
#   project's own camera samples at their native sizes (0.03 to 3 megapixels);
# - with --held-out-like, 21 photos with the make-up of the held-out folder the program is judged on: 0.3 to
#   24 megapixels; four progressive (24, 17, 12 and 12 megapixels) and seventeen baseline; fifteen with the
#   EXIF of a phone, one of them turned by its Orientation; five with an ICC profile; eight with XMP. Five
#   phone photos are taken unchanged; the others are cut from the photos shrunk by djpeg (so a small one
#   has the detail of a shrunk photo) or, above the photos' own size, tiled from several of them (so a large
#   one has a camera's detail throughout), and encoded by cjpeg at quality 92.
#
# Prints, medians of N runs:
#   per photo, each in its own process: the floor, lumora-batch, and their ratio (a small photo's time is
#     mostly start-up);
#   the whole folder: the floor file by file, lumora-batch --jobs 1 and --jobs 2, the window's Go (click to
#     end, previews on) against lumora-batch --jobs 1.
# With a second build folder (say, of the previous commit) its lumora-batch and window are timed in the same
# runs, and every result of both builds, of both job counts and of the window must be byte for byte the same.
# Needs djpeg, cjpeg, jpegtran (libjpeg-turbo-progs), exiftool (libimage-exiftool-perl) and python3; the
# window's timing needs bench/WindowGoTimer and QT_QPA_PLATFORM=offscreen or a display.
# Usage: bench/real_photos.sh [--held-out-like] [photo-folder] [build-dir] [runs] [before-build-dir]
#   CORPUS_ONLY=folder bench/real_photos.sh [--held-out-like]: only makes the corpus, into that folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
held_out_like=0
if [ "${1:-}" = --held-out-like ]; then held_out_like=1; shift; fi
photos=${1:-$here/../shared/photos}
build=${2:-$here/build}
runs=${3:-5}
before=${4:-}
batch="$build/cli/lumora-batch"
window="$build/bench/WindowGoTimer"
samples="$here/../shared/samples"
[ -d "$samples" ] || samples="$here/tests/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# --- The corpus ---
corpus="$work/corpus"
mkdir "$corpus"
originals=()
for photo in "$photos"/*.jpg "$photos"/*.jpeg "$photos"/*.JPG; do
  [ -f "$photo" ] || continue
  originals+=("$photo")
done
[ ${#originals[@]} -gt 0 ] || { echo "no JPEG photos in $photos" >&2; exit 2; }
stem() { local name; name=$(basename "$1"); echo "${name%.*}"; }
size_of() { exiftool -s3 -n -ImageWidth -ImageHeight "$1" | paste -sd' '; }
# The profile is a real camera file's.
exiftool -q -q -b -ICC_Profile "$samples/orientation_landscape_2.jpg" >"$work/profile.icc"
profile=("-ICC_Profile<=$work/profile.icc")
xmp=(-XMP-dc:Creator="A. Photographer" -XMP-dc:Description="A photo from a real folder" -XMP-xmp:Rating=4)

# mosaic OUT.ppm WIDTH HEIGHT SOURCE.ppm...: the sources side by side, row after row, round the list, each cut
# to the smallest of them (and to the picture).
mosaic() {
  python3 - "$@" <<'PY'
import sys
out_path, width, height, paths = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
sources = []
for path in paths:
    magic, size, depth, pixels = open(path, 'rb').read().split(b'\n', 3)
    w, h = map(int, size.split())
    sources.append((w, h, pixels))
tile_w = min([width] + [s[0] for s in sources])
tile_h = min([height] + [s[1] for s in sources])
columns = -(-width // tile_w)
out = bytearray(b'P6\n%d %d\n255\n' % (width, height))
for y in range(height):
    tile_row, source_y = divmod(y, tile_h)
    for column in range(columns):
        w, h, pixels = sources[(tile_row * columns + column) % len(sources)]
        cut = min(tile_w, width - column * tile_w)
        out += pixels[source_y * w * 3:source_y * w * 3 + cut * 3]
open(out_path, 'wb').write(out)
PY
}

if [ "$held_out_like" = 1 ]; then
  # Photos stored turned give the turned one; the rest are upright.
  upright=() turned=()
  for photo in "${originals[@]}"; do
    orientation=$(exiftool -s3 -n -Orientation "$photo")
    if [ "${orientation:-1}" = 1 ]; then upright+=("$photo"); else turned+=("$photo"); fi
  done
  [ ${#upright[@]} -gt 0 ] || { echo "no upright photos in $photos" >&2; exit 2; }
  if [ ${#turned[@]} = 0 ]; then
    exiftool -q -q -n -Orientation=6 -o "$work/turned.jpg" "${upright[0]}"
    turned=("$work/turned.jpg")
  fi
  made=0
  # make_photo NAME WIDTH HEIGHT LAYOUT EXIF-SOURCE|- [METADATA...]: a photo of that size cut from one photo
  # shrunk by djpeg as little as it must be, or tiled from all upright photos at full size when none is
  # large enough; baseline or progressive, with the EXIF of a phone photo and the metadata given.
  make_photo() {
    local name=$1 width=$2 height=$3 layout=$4 exif=$5 source scale w h i
    shift 5
    source=${upright[$((made++ % ${#upright[@]}))]}
    [ "$exif" = - ] || [ "$exif" = upright ] || source=$exif
    read -r w h < <(size_of "$source")
    scale=$(((8 * width + w - 1) / w))
    ((scale >= (8 * height + h - 1) / h)) || scale=$(((8 * height + h - 1) / h))
    local tiles=()
    if ((scale <= 8)); then
      djpeg -ppm -scale "$scale/8" -outfile "$work/tile0.ppm" "$source"
      tiles=("$work/tile0.ppm")
    else
      for ((i = 0; i < ${#upright[@]}; i++)); do
        djpeg -ppm -outfile "$work/tile$i.ppm" "${upright[i]}"
        tiles+=("$work/tile$i.ppm")
      done
    fi
    mosaic "$work/made.ppm" "$width" "$height" "${tiles[@]}"
    local options=(-quality 92 -optimize)
    [ "$layout" = progressive ] && options+=(-progressive)
    cjpeg "${options[@]}" -outfile "$corpus/$name.jpg" "$work/made.ppm"
    local tags=("$@")
    [ "$exif" = - ] || tags+=(-TagsFromFile "$source" -EXIF:all)
    [ ${#tags[@]} = 0 ] || exiftool -q -q "${tags[@]}" -overwrite_original "$corpus/$name.jpg"
    rm -f "$work"/tile*.ppm "$work/made.ppm"
  }
  make_photo 24mp-progressive 6000 4000 progressive upright "${profile[@]}" "${xmp[@]}"
  make_photo 17mp-progressive 5040 3360 progressive upright "${xmp[@]}"
  make_photo 12mp-progressive 4032 3024 progressive upright "${profile[@]}"
  make_photo 12mp-progressive-b 4000 3000 progressive upright "${xmp[@]}"
  make_photo 16mp 4608 3456 baseline upright
  make_photo 11mp 4000 2664 baseline upright "${xmp[@]}"
  make_photo 8mp 3264 2448 baseline upright "${profile[@]}"
  make_photo 4mp 2304 1728 baseline upright "${xmp[@]}"
  make_photo 2mp 1632 1224 baseline upright
  make_photo 3mp-turned 2304 1296 baseline "${turned[0]}"
  # As the web and editors write them: no camera EXIF.
  make_photo 5mp-web 2592 1944 baseline - "${xmp[@]}"
  make_photo 2mp-web 1600 1200 baseline - "${profile[@]}"
  make_photo 1mp-web 1280 960 baseline - "${xmp[@]}"
  make_photo 0.8mp-web 1024 768 baseline - "${profile[@]}"
  make_photo 0.5mp-web 800 600 baseline - "${xmp[@]}"
  make_photo 0.3mp-web 640 480 baseline -
  # Five phone photos as the phone wrote them.
  for ((i = 0; i < 5; i++)); do cp "${upright[i % ${#upright[@]}]}" "$corpus/phone$i-$(stem "${upright[i % ${#upright[@]}]}").jpg"; done
else
  for photo in "${originals[@]}"; do cp "$photo" "$corpus/"; done
  copies=("${originals[@]/#"$photos"/"$corpus"}")
  # The n-th original, counting round the list.
  nth() { echo "${copies[$(($1 % ${#copies[@]}))]}"; }
  # Every other original again as progressive, as the web and editors write photos.
  for ((i = 0; i < ${#copies[@]}; i += 2)); do
    jpegtran -progressive -copy all -outfile "$corpus/$(stem "${copies[i]}")-progressive.jpg" "${copies[i]}"
  done
  # Four with a colour profile and an XMP packet.
  for i in 1 3 5 7; do
    source=$(nth "$i")
    exiftool -q -q "${profile[@]}" "${xmp[@]}" -o "$corpus/$(stem "$source")-icc-xmp.jpg" "$source"
  done
  # One turned by its Orientation (a photo stored turned may be among the originals already).
  exiftool -q -q -n -Orientation=8 -o "$corpus/$(stem "$(nth 2)")-turned.jpg" "$(nth 2)"
  # A photo of 20 megapixels or more, progressive, as the largest of a real folder are: the four largest
  # originals side by side, two by two, each cut to the smallest of them.
  mapfile -t largest < <(for photo in "${copies[@]}"; do
    read -r width height < <(size_of "$photo")
    echo "$((width * height)) $photo"
  done | sort -rn | head -4 | cut -d' ' -f2-)
  for i in 0 1 2 3; do djpeg -ppm -outfile "$work/quarter$i.ppm" "${largest[i % ${#largest[@]}]}"; done
  read -r width height < <(size_of "${largest[-1]}")
  mosaic "$work/mosaic.ppm" $((2 * width)) $((2 * height)) "$work"/quarter{0,1,2,3}.ppm
  cjpeg -quality 92 -optimize -progressive -outfile "$corpus/mosaic-progressive.jpg" "$work/mosaic.ppm"
  exiftool -q -q -TagsFromFile "${largest[0]}" -EXIF:all -overwrite_original "$corpus/mosaic-progressive.jpg"
  rm -f "$work"/quarter*.ppm "$work/mosaic.ppm"
  # The project's own camera pictures at their native sizes.
  for sample in "$samples"/*.jpg "$samples"/*.jpeg; do
    [ -f "$sample" ] && cp "$sample" "$corpus/"
  done
fi
mapfile -t pictures < <(ls "$corpus"/*.jpg "$corpus"/*.jpeg 2>/dev/null | sort)
# For looking closer at one corpus: a copy of it, and nothing timed.
if [ -n "${CORPUS_ONLY:-}" ]; then
  mkdir -p "$CORPUS_ONLY" && cp "${pictures[@]}" "$CORPUS_ONLY/"
  exit 0
fi

# --- The 800-pixel results, as pictures for the floor's encoder ---
"$batch" --jobs 2 --quiet --subfolder out "${pictures[@]}"
mkdir "$work/small"
for picture in "${pictures[@]}"; do
  result="$corpus/out/$(stem "$picture").jpg"
  [ -f "$result" ] || { echo "lumora-batch wrote no result for $picture" >&2; exit 1; }
  djpeg -outfile "$work/small/$(stem "$picture").ppm" "$result"
done
rm -r "$corpus/out"
settings=(-quality 95 -baseline -dct float -sample 2x2,1x1,1x1)

# Microseconds of one command, its output dropped.
us() {
  local t0=${EPOCHREALTIME/./} t1
  "$@" >/dev/null 2>&1
  t1=${EPOCHREALTIME/./}
  echo $((t1 - t0))
}
floor_one() {
  djpeg "$1" >/dev/null && cjpeg "${settings[@]}" -outfile "$work/floor.jpg" "$work/small/$(stem "$1").ppm"
}
floor_all() { for picture in "$@"; do floor_one "$picture"; done; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
fresh() { rm -rf "$corpus/out" "$corpus"/*-lumora.jpg; }
# Keeps the results of the run just made under $work/results/NAME, for the byte-for-byte check.
keep() {
  [ -d "$work/results/$1" ] && return
  mkdir -p "$work/results/$1"
  if [ -d "$corpus/out" ]; then
    cp "$corpus"/out/* "$work/results/$1/"
  else
    for result in "$corpus"/*-lumora.jpg; do cp "$result" "$work/results/$1/$(basename "${result%-lumora.jpg}").jpg"; done
  fi
}

# --- The runs ---
declare -A floor_one_us=() alone_us=() alone_before_us=()
floor=() one=() two=() go=() one_before=() two_before=() go_before=()
for _ in $(seq "$runs"); do
  total=0
  for picture in "${pictures[@]}"; do
    t=$(us floor_one "$picture")
    total=$((total + t))
    floor_one_us[$picture]+="$t "
    fresh; alone_us[$picture]+="$(us "$batch" --jobs 1 --subfolder out "$picture") "
    if [ -n "$before" ]; then
      fresh; alone_before_us[$picture]+="$(us "$before/cli/lumora-batch" --jobs 1 --subfolder out "$picture") "
    fi
  done
  floor+=("$total")
  fresh; one+=("$(us "$batch" --jobs 1 --subfolder out "${pictures[@]}")"); keep one
  # Right after lumora-batch, so that the two meet the machine in the same state.
  if [ -x "$window" ]; then
    fresh; go+=("$(("$("$window" "${pictures[@]}" 2>/dev/null | tail -1)" * 1000))"); keep window
  fi
  fresh; two+=("$(us "$batch" --jobs 2 --subfolder out "${pictures[@]}")"); keep two
  if [ -n "$before" ]; then
    fresh; one_before+=("$(us "$before/cli/lumora-batch" --jobs 1 --subfolder out "${pictures[@]}")"); keep before
    if [ -x "$before/bench/WindowGoTimer" ]; then
      fresh; go_before+=("$(("$("$before/bench/WindowGoTimer" "${pictures[@]}" 2>/dev/null | tail -1)" * 1000))")
      keep window-before
    fi
    fresh; two_before+=("$(us "$before/cli/lumora-batch" --jobs 2 --subfolder out "${pictures[@]}")")
  fi
done
fresh

# --- Byte for byte ---
for name in "$work"/results/*; do
  [ "$name" = "$work/results/one" ] && continue
  for result in "$work"/results/one/*; do
    cmp -s "$result" "$name/$(basename "$result")" ||
      { echo "$(basename "$result"): the result of $(basename "$name") differs from --jobs 1's" >&2; exit 1; }
  done
done

# --- The tables ---
describe() { # megapixels and layout of a photo
  local width height process orientation profile toolkit traits
  { read -r width; read -r height; read -r process; read -r orientation; read -r profile; read -r toolkit; } < <(
    exiftool -s3 -f -n -ImageWidth -ImageHeight -EncodingProcess -Orientation -ICC_Profile:ProfileVersion \
      -XMP:XMPToolkit "$1")
  traits=$([ "$process" = 2 ] && echo progressive || echo baseline)
  [ "$orientation" = - ] || [ "$orientation" = 1 ] || traits+=",turned"
  [ "$profile" = - ] || traits+=",ICC"
  [ "$toolkit" = - ] || traits+=",XMP"
  echo "$(awk -v p=$((width * height)) 'BEGIN { printf "%.1f", p / 1e6 }') $traits"
}
med() { printf '%s\n' $1 | median; }
echo "Each photo in its own process, medians of $runs runs (ms; the floor is two processes, djpeg + cjpeg)"
if [ -n "$before" ]; then
  printf '%-46s %5s  %-22s %8s %8s %6s %8s %6s\n' photo MP layout floor before ratio after ratio
else
  printf '%-46s %5s  %-22s %8s %8s %6s\n' photo MP layout floor lumora ratio
fi
for picture in "${pictures[@]}"; do
  read -r mp layout < <(describe "$picture")
  f=$(med "${floor_one_us[$picture]}") a=$(med "${alone_us[$picture]}")
  if [ -n "$before" ]; then
    b=$(med "${alone_before_us[$picture]}")
    printf '%-46s %5s  %-22s %8s %8s %6s %8s %6s\n' "$(basename "$picture")" "$mp" "$layout" "$(ms "$f")" \
      "$(ms "$b")" "$(ratio "$b" "$f")" "$(ms "$a")" "$(ratio "$a" "$f")"
  else
    printf '%-46s %5s  %-22s %8s %8s %6s\n' "$(basename "$picture")" "$mp" "$layout" "$(ms "$f")" "$(ms "$a")" \
      "$(ratio "$a" "$f")"
  fi
done
f=$(printf '%s\n' "${floor[@]}" | median)
echo
echo "The whole folder of ${#pictures[@]} photos, medians of $runs runs (ms, and times the floor)"
row() { printf '  %-40s %9s  %s\n' "$1" "$(ms "$2")" "$(ratio "$2" "$f")"; }
row "floor (djpeg + cjpeg, file by file)" "$f"
[ -z "$before" ] || row "before: lumora-batch --jobs 1" "$(printf '%s\n' "${one_before[@]}" | median)"
[ -z "$before" ] || row "before: lumora-batch --jobs 2" "$(printf '%s\n' "${two_before[@]}" | median)"
o=$(printf '%s\n' "${one[@]}" | median)
row "lumora-batch --jobs 1" "$o"
t=$(printf '%s\n' "${two[@]}" | median)
row "lumora-batch --jobs 2" "$t"
echo "  two jobs are $(ratio "$o" "$t") times as fast as one"
[ -z "$before" ] || echo "  before: two jobs were $(ratio "$(printf '%s\n' "${one_before[@]}" | median)" \
  "$(printf '%s\n' "${two_before[@]}" | median)") times as fast as one"
if [ ${#go[@]} -gt 0 ]; then
  g=$(printf '%s\n' "${go[@]}" | median)
  echo "  the window's Go (click to end)           $(ms "$g")  $(ratio "$g" "$f"); times lumora-batch --jobs 1: $(ratio "$g" "$o")"
fi
if [ ${#go_before[@]} -gt 0 ]; then
  g=$(printf '%s\n' "${go_before[@]}" | median) ob=$(printf '%s\n' "${one_before[@]}" | median)
  echo "  before: the window's Go                  $(ms "$g")  $(ratio "$g" "$f"); times its --jobs 1: $(ratio "$g" "$ob")"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
