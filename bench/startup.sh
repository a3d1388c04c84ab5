#!/usr/bin/env bash
# Start-up: one small photo, each in its own process, as a script that calls lumora-batch once a file does.
# Such a photo's time is mostly the program's start: the libraries the loader maps and binds before main.
# lumora-batch links Qt Core only; Qt Gui and what it needs (GL, fonts, the window system's) lie in the
# drawing module, loaded only for a watermark, a metafile, an icon or a TIFF that Qt reads.
#
# Prints, medians of N runs taken in turn: per photo, the floor (djpeg of the photo plus the float-DCT
# quality-95 cjpeg of lumora-batch's result, two processes), lumora-batch and its ratio to the floor, and a
# second lumora-batch's (say, of the previous commit) when given; then, for each program, the libraries it
# maps (ldd), the dynamic loader's relocations and time (LD_DEBUG=statistics) and its system calls (strace -c).
# Needs djpeg and cjpeg (libjpeg-turbo-progs); strace when installed.
#
# Measured on the two-core build machine while other builds ran (load 3 to 4.5), 31 runs, 0.3 MP photos,
# before and after the drawing module, in the same run: the floor 42-47 ms; lumora-batch linking Qt Gui 83-92
# ms (1.96x the floor), 55 ldd lines, 9032 relocations, 618 system calls; with the drawing module 60-70 ms
# (1.38-1.48x), 28 ldd lines, 4676 relocations, 353 system calls. `--version` alone, medians of 41 runs
# taken in turn: 33.0 ms before, 20.6 ms after, where a program that links Qt Core alone takes 17.0 ms and
# one that links the image libraries too 20.1 ms (perf stat: 683 page faults before, 364 after, 296 for Qt
# Core alone). What is left is Qt Core's own start and the image libraries' (libtiff brings six), most of it
# the loader's relocations and first touches of pages.
# Usage: bench/startup.sh [build-dir] [runs] [before-lumora-batch] [photo...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-21}
before=${3:-}
shift $(($# < 3 ? $# : 3))
photos=("$@")
[ ${#photos[@]} -gt 0 ] || photos=("$here"/tests/data/{exif-org_sanyo-vpcsx550,exif-org_sony-d700,gps_DSCN0012}.jpg)
batch="$build/cli/lumora-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

us() {
  local t0=${EPOCHREALTIME/./} t1
  "$@" >/dev/null 2>&1
  t1=${EPOCHREALTIME/./}
  echo $((t1 - t0))
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
settings=(-quality 95 -baseline -dct float -sample 2x2,1x1,1x1)

printf 'Each photo in its own process, medians of %s runs (ms; the floor is two processes)\n' "$runs"
printf '%-30s %7s %7s %6s' photo floor after ratio
[ -z "$before" ] || printf ' %7s %6s' before ratio
echo
for photo in "${photos[@]}"; do
  name=$(basename "$photo")
  cp "$photo" "$work/$name"
  "$batch" --quiet "$work/$name"
  djpeg -outfile "$work/result.ppm" "$work/${name%.*}-lumora.jpg"
  floor="" after="" earlier=""
  for ((i = 0; i < runs; i++)); do
    floor+="$(us sh -c "djpeg '$work/$name' >/dev/null && cjpeg ${settings[*]} -outfile '$work/floor.jpg' '$work/result.ppm'") "
    after+="$(us "$batch" "$work/$name") "
    [ -z "$before" ] || earlier+="$(us "$before" "$work/$name") "
  done
  f=$(echo "$floor" | median) a=$(echo "$after" | median)
  printf '%-30s %7s %7s %6s' "$name" "$(ms "$f")" "$(ms "$a")" "$(ratio "$a" "$f")"
  if [ -n "$before" ]; then b=$(echo "$earlier" | median); printf ' %7s %6s' "$(ms "$b")" "$(ratio "$b" "$f")"; fi
  echo
done

photo="$work/$(basename "${photos[0]}")"
for program in "$batch" ${before:+"$before"}; do
  echo
  echo "$program: $(ldd "$program" | wc -l) libraries (ldd lines)"
  LD_DEBUG=statistics "$program" "$photo" 2>&1 >/dev/null | grep -E 'total startup time|number of relocations:|relocations from cache' |
    sed 's/^ *[0-9]*:[[:space:]]*//' | sort -u
  if command -v strace >/dev/null; then
    strace -f -c -o "$work/strace" "$program" "$photo" >/dev/null 2>&1
    awk '/^[ 0-9.]+[0-9]+ +[a-z_]/ {n[$NF] = $4} / total$/ {print "system calls: " $4}
         END {print "openat " n["openat"] ", mmap " n["mmap"]}' "$work/strace"
  fi
done
