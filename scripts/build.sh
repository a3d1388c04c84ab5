#!/usr/bin/env bash
# Configures and builds Lumora (Release, warnings as errors) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"
