#!/usr/bin/env bash
# Runs the benchmarks: the dataset engine, the runners' display and decision timing, and the
# server under load (SQLite, and PostgreSQL started on loopback for the run).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORVIA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
source "$ROOT/scripts/lib/postgres.sh"
trap pg_stop EXIT
trap 'exit 130' INT TERM
pg_start
export QT_QPA_PLATFORM=offscreen
echo "== dataset engine"; "$BUILD/bin/dataset_bench"
echo "== runner display and decision timing"; "$BUILD/bin/runner_timing"
echo "== server under load"; "$BUILD/bin/server_load" --seconds "${ORVIA_BENCH_SECONDS:-3}"
echo "== a school year's lists: a large open, a burst beside small requests, a dropped open"
"$BUILD/bin/school_year" --seconds "${ORVIA_BENCH_SECONDS:-20}"
echo "== a district on three servers behind HAProxy, one killed and started again"
"$BUILD/bin/district" --seconds "${ORVIA_DISTRICT_SECONDS:-180}"
echo "== class overview against one student's logs"; "$BUILD/bin/classoverview_bench"
echo "== a browser's presentation timing (headless Chromium) beside the desktop runners'"
# runner_timing ran above, in the same run.
node "$ROOT/bench/browser/run.js"
