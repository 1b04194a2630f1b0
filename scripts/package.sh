#!/usr/bin/env bash
# Builds the Debian packages orvia and orvia-server from the normal build into build/packages,
# and checks them with lintian.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
# The packages install under /usr; changing the prefix rebuilds nothing.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
rm -rf "$BUILD/packages"
(cd "$BUILD" && cpack -G DEB >/dev/null)
ls "$BUILD"/packages/*.deb
if [ "${1:-}" != "--no-lintian" ]; then
    lintian --fail-on error,warning "$BUILD"/packages/*.deb
fi
