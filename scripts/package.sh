#!/usr/bin/env bash
# Builds Lumora (Release) and its Debian package, build/lumora_<version>_<architecture>.deb.
# Install it with: sudo apt-get install ./build/lumora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd build
cpack -G DEB
