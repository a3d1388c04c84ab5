#!/usr/bin/env bash
# Installs what is missing, builds and starts Lumora with the given pictures.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
if [ -x build/app/Lumora ]; then
  exec build/app/Lumora "$@"
fi
# Until the window lands, the pictures go through the same pipeline on the command line.
exec build/cli/lumora-batch "$@"
