#!/usr/bin/env bash
# Installs what is missing, builds (Release, warnings as errors) and runs every test but the long fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j"$(nproc)" -LE fuzz-long
