#!/usr/bin/env bash
# The one run command: installs what is missing, builds, and opens the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<MSG
There is no display to open the program on (DISPLAY and WAYLAND_DISPLAY are empty).
Run it from a desktop session, or under a virtual display:
    xvfb-run -a -s "-screen 0 1280x800x24" scripts/run.sh
MSG
    exit 1
fi

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
exec "$BUILD/bin/orvia" "$@"
