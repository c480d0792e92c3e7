#!/usr/bin/env bash
# Builds the suite twice, with AddressSanitizer + UndefinedBehaviorSanitizer
# (build-asan) and with ThreadSanitizer (build-tsan), runs the whole suite in
# each and prints both CTest summaries. The suppression files come from
# tests/sanitizers/ through the test environment. Slow; not part of CI.
# Exits non-zero when a build fails or a test fails in either tree.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

status=0
for tree in asan tsan; do
  case "$tree" in
    asan) sanitize=address,undefined ;;
    tsan) sanitize=thread ;;
  esac
  rm -f "build-$tree/sanitize-suite.log"
  if ! cmake -S . -B "build-$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE="$sanitize" -DCORVANA_BENCH=OFF \
    "${launcher[@]}" || ! cmake --build "build-$tree" -j"$jobs"; then
    echo "build-$tree: the build failed" >&2
    status=1
    continue
  fi
  (cd "build-$tree" && ctest -j"$jobs" --output-on-failure) >"build-$tree/sanitize-suite.log" 2>&1 || status=1
done

for tree in asan tsan; do
  log="build-$tree/sanitize-suite.log"
  echo "== build-$tree (full output in $log)"
  if [ -f "$log" ]; then
    # From CTest's "N% tests passed" line to the end: counts, failures, time.
    sed -n '/tests passed, /,$p' "$log"
  else
    echo "not run"
  fi
done
exit "$status"
