#!/usr/bin/env bash
# A second start exits at once with 0 while the first runs; after the first was killed with
# SIGKILL, a new start runs normally.
set -euo pipefail
ORVIA="$1"
CONFIG="$2"

WORK="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT
export HOME="$WORK" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run" ORVIA_CONFIG="$CONFIG"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

wait_for_socket() {
    for _ in $(seq 100); do
        ls "$XDG_RUNTIME_DIR"/orvia-* >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the program never started listening" >&2
    return 1
}

"$ORVIA" & first=$!; pids+=("$first")
wait_for_socket

start=$(date +%s%N)
timeout 10 "$ORVIA"; status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { echo "second start exited with $status" >&2; exit 1; }
kill -0 "$first" || { echo "the first copy died" >&2; exit 1; }
echo "second start exited with 0 after ${elapsed_ms} ms"

kill -9 "$first"; wait "$first" 2>/dev/null || true

"$ORVIA" & third=$!; pids+=("$third")
wait_for_socket
sleep 0.5
kill -0 "$third" || { echo "a start after the killed copy did not keep running" >&2; exit 1; }
echo "a start after SIGKILL runs normally"
