#!/usr/bin/env bash
# A second start exits at once with 0 while the first runs; after the first was killed with
# SIGKILL, a new start runs normally; a start while the first is closing (SIGTERM, as logging out
# does; "Starta om" after an update starts the new copy the same way) waits and then runs; of
# copies started at the same instant exactly one stays.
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
        [ -n "$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'orvia-*')" ] && return 0
        sleep 0.1
    done
    echo "the program never started listening" >&2
    return 1
}

alive() {
    local n=0
    for p in "$@"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done
    echo "$n"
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
kill -9 "$third"; wait "$third" 2>/dev/null || true

"$ORVIA" & closing=$!; pids+=("$closing")
wait_for_socket
kill -TERM "$closing"
sleep 0.2 # it has begun to close
"$ORVIA" & next=$!; pids+=("$next")
for _ in $(seq 200); do kill -0 "$closing" 2>/dev/null || break; sleep 0.1; done
kill -0 "$closing" 2>/dev/null && { echo "SIGTERM did not close the program within 20 s" >&2; exit 1; }
wait "$closing" 2>/dev/null || true
wait_for_socket
sleep 0.5
kill -0 "$next" || { echo "the start while the first was closing did not come up" >&2; exit 1; }
echo "a start while the first was closing waited for it and runs"
kill -9 "$next"; wait "$next" 2>/dev/null || true

# Copies started at the same instant, the last survivor killed each round so the next round
# also meets what a killed copy leaves behind.
ROUNDS="${ORVIA_RACE_ROUNDS:-12}"
for round in $(seq "$ROUNDS"); do
    racers=()
    for _ in 1 2 3; do
        "$ORVIA" & racers+=($!); pids+=($!)
    done
    for _ in $(seq 100); do
        [ "$(alive "${racers[@]}")" -le 1 ] && break
        sleep 0.1
    done
    sleep 0.5
    n=$(alive "${racers[@]}")
    [ "$n" -eq 1 ] || { echo "round $round: $n copies running at once" >&2; exit 1; }
    for p in "${racers[@]}"; do kill -9 "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
done
echo "of three copies started at once, one ran, in each of $ROUNDS rounds"
