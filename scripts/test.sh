#!/usr/bin/env bash
# The one test command: installs what is missing, builds, starts what the tests need on
# loopback (PostgreSQL, a private PulseAudio), runs the whole suite, and stops everything again.
# Extra arguments go to ctest (for example -L unit, or -R Dataset).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"

# Tests run headless and keep their files away from the user's own.
export QT_QPA_PLATFORM=offscreen
TEST_HOME="$(mktemp -d)"
source "$ROOT/scripts/lib/postgres.sh"
source "$ROOT/scripts/lib/pulseaudio.sh"
cleanup() {
    pulse_stop
    pg_stop
    rm -rf "$TEST_HOME"
}
trap cleanup EXIT
# A run that is interrupted or timed out still stops what it started.
trap 'exit 130' INT TERM
export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/data" XDG_RUNTIME_DIR="$TEST_HOME/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pg_start
pulse_start

cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
