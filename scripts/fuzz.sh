#!/usr/bin/env bash
# Fuzzes the data-packet loader with libFuzzer for a bounded time.
#   scripts/fuzz.sh [seconds=60]
# Builds into build-fuzz/ with clang (-fsanitize=fuzzer,address), starts from a copy of the
# corpus in tests/fixtures/datapacket and leaves crashers in build-fuzz/crashers/; copy a
# fixed crasher into the corpus so the replay test keeps it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
OUT="$ROOT/build-fuzz"
mkdir -p "$OUT/corpus" "$OUT/crashers"

# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
    -I"$ROOT" $(pkg-config --cflags Qt6Core) \
    "$ROOT/common/textcodec.cpp" "$ROOT/common/dataset/field.cpp" \
    "$ROOT/common/dataset/datapacket.cpp" "$ROOT/tests/fuzz/datapacket_fuzz.cpp" \
    $(pkg-config --libs Qt6Core) -o "$OUT/datapacket_fuzz"

cp -n "$ROOT"/tests/fixtures/datapacket/* "$OUT/corpus/" 2>/dev/null || true
cd "$OUT"
./datapacket_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=5 \
    -artifact_prefix="$OUT/crashers/" corpus
