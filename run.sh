#!/usr/bin/env bash
# Installs what is missing, builds and starts Lumora with the given pictures.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
exec build/app/Lumora "$@"
