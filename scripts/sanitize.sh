#!/usr/bin/env bash
# Builds the host tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug) in build-sanitize/ and runs the host tests there. A development
# check, not part of CI; run scripts/test.sh once first (packages, database).
# Arguments go to ctest, e.g. scripts/sanitize.sh -R LogWriter.
# Every report, also one from a program that a test started, lands in
# build-sanitize/sanitizer-reports/; the run fails when any is there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
build=build-sanitize
source scripts/runtime-dir.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRFID_SANITIZE=ON "${launcher[@]}"
cmake --build "$build" -j "$jobs"

if [ -f db/setup.sh ]; then
  bash db/setup.sh
fi

reports="$root/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"

# The tests that hold a load's memory to a bound or an estimate skip
# themselves in this build (they say why): AddressSanitizer's heap, shadow
# memory and quarantine hide what a load costs. The sanitizers still check
# the loads in the other spreadsheet tests.
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900 "$@" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:"
  for report in "$reports"/*; do
    echo "== $report"
    cat "$report"
  done
  status=1
fi
exit "$status"
