#!/usr/bin/env bash
# Builds the Debian package from a build folder into a temporary folder of its own and has lintian check it:
# any error or warning fails.
# Usage: lintian_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
package=$(find "$work" -maxdepth 1 -name 'lumora_*.deb' -print -quit)
[ -n "$package" ] || { echo "cpack wrote no package"; cat "$work/cpack.log"; exit 1; }
status=0
lintian --fail-on error,warning --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 || status=$?
# Root may run lintian here; it says so on every run.
grep -v 'running with root privileges' "$work/lintian.log" || true
exit "$status"
