#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lumora needs.
# Idempotent and silent when nothing is missing; uses sudo only when not root.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  # libraries
  qt6-base-dev qt6-image-formats-plugins libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev libglib2.0-dev
  # WebP read frame by frame; turning the EXIF thumbnail of a turned photo
  libwebp-dev libturbojpeg0-dev
  # HEIC/HEIF and AVIF: bookworm's libheif1 links its HEVC (libde265) and AV1 (dav1d, aom) decoders itself;
  # opaque HEIC and AVIF pictures are decoded with libde265 and dav1d directly
  libheif-dev libheif1 libde265-dev libde265-0 libdav1d-dev libdav1d6 libaom3
  # the window's translations (lupdate, lrelease) and Qt's own, for its buttons and dialogs
  qt6-l10n-tools qt6-translations-l10n
  # fonts used by text on pictures
  fonts-dejavu-core fonts-wqy-zenhei
  # tests and benchmarks; clang builds the fuzz targets
  libgtest-dev libgmock-dev libbenchmark-dev libimage-exiftool-perl libjpeg-turbo-progs bsdutils
  libheif-examples webp
  clang libclang-rt-14-dev
  # the cluster test's own one-node Slurm cluster. Installing them starts no Slurm daemon (their
  # services need /etc/slurm/slurm.conf); munge's starts only where systemd runs, on its own socket.
  slurmctld slurmd slurm-client munge
  # desktop integration, manual page and the Debian package
  desktop-file-utils appstream dpkg-dev help2man file lintian
  # running the window without a display (tests, screenshots)
  xvfb xauth
  # a real window manager and the tools that drag its windows (the window placement test)
  openbox xdotool x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
