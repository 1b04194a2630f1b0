#!/usr/bin/env bash
# A browser's presentation timing beside the desktop runners', from a fresh clone:
# installs what it needs, builds runner_timing, runs both.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
export QT_QPA_PLATFORM=offscreen
exec node "$ROOT/bench/browser/run.js" --runner-timing "$BUILD/bin/runner_timing" "$@"
