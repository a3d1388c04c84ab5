#!/usr/bin/env bash
# Installs what is missing, builds and starts Lumora with the given pictures (paths as the caller sees them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" >/dev/null
exec "$here/build/app/Lumora" "$@"
