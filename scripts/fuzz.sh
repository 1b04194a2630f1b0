#!/usr/bin/env bash
# Fuzzes one of the file readers with libFuzzer for a bounded time, one worker.
#   scripts/fuzz.sh [seconds=60] [datapacket|spellingbook|readingbook]
# Builds into build-fuzz/ with clang (-fsanitize=fuzzer,address,undefined), starts from a copy
# of the target's corpus in tests/fixtures and leaves crashers in build-fuzz/crashers/<target>/;
# copy a fixed crasher into the corpus so the replay test keeps it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
TARGET="${2:-datapacket}"
OUT="$ROOT/build-fuzz"

case "$TARGET" in
datapacket)
    SOURCES=("$ROOT/common/dataset/field.cpp" "$ROOT/common/dataset/datapacket.cpp")
    SEEDS="$ROOT/tests/fixtures/datapacket"
    MAX_LEN=4096
    ;;
spellingbook | readingbook)
    SOURCES=("$ROOT/common/books/bookformat.cpp")
    SEEDS="$ROOT/tests/fixtures/books/$TARGET"
    MAX_LEN=16384
    ;;
*)
    echo "unknown fuzz target: $TARGET" >&2
    exit 2
    ;;
esac

mkdir -p "$OUT/corpus/$TARGET" "$OUT/crashers/$TARGET"
# shellcheck disable=SC2046
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
    -I"$ROOT" $(pkg-config --cflags Qt6Core) \
    "$ROOT/common/textcodec.cpp" "${SOURCES[@]}" "$ROOT/tests/fuzz/${TARGET}_fuzz.cpp" \
    $(pkg-config --libs Qt6Core) -o "$OUT/${TARGET}_fuzz"

cp -n "$SEEDS"/* "$OUT/corpus/$TARGET/" 2>/dev/null || true
cd "$OUT"
"./${TARGET}_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len="$MAX_LEN" -timeout=5 -workers=1 \
    -artifact_prefix="$OUT/crashers/$TARGET/" "corpus/$TARGET"
