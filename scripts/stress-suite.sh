#!/usr/bin/env bash
# Runs the whole suite N times in a row (default 10) with twice as many tests at
# once as there are cores, while stress-ng keeps every core busy. Stops at the
# first failing run. Expects a built tree in build/ (or the folder in BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS="${1:-10}"
BUILD_DIR="${BUILD_DIR:-build}"

command -v stress-ng >/dev/null 2>&1 || scripts/install-deps.sh stress-ng

stress-ng --cpu "$(nproc)" --quiet &
STRESS_PID=$!
trap 'kill "$STRESS_PID" 2>/dev/null; wait "$STRESS_PID" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

cd "$BUILD_DIR"
for run in $(seq 1 "$RUNS"); do
  LOG="$(mktemp)"
  status=0
  ctest -j$((2 * $(nproc))) --output-on-failure >"$LOG" 2>&1 || status=$?
  echo "run $run: $(grep -E 'tests passed' "$LOG" || echo 'no summary line')"
  if [ "$status" -ne 0 ]; then
    sed -n '/The following tests FAILED/,$p' "$LOG"
    echo "full log: $LOG"
    exit "$status"
  fi
  rm -f "$LOG"
done
echo "all $RUNS runs passed"
