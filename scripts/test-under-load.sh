#!/usr/bin/env bash
# Runs the host test suite on a busy machine: 2 x nproc busy loops beside
# `ctest -j nproc`, several times in a row, to show that no test's verdict
# depends on how fast the machine is. Not part of CI.
#
#   scripts/test-under-load.sh [--runs N] [--loops N] [--two-cores] [--build DIR] [-- CTEST ARGS...]
#
# --runs N       runs of the whole suite (default 5); stops at the first failing run
# --loops N      busy loops beside it (default 2 x nproc)
# --two-cores    the suite and the busy loops are held to cores 0 and 1 (taskset)
# --build DIR    the build folder (default build/, as scripts/test.sh makes it)
# CTEST ARGS     passed on, e.g. -- -R ConfigPrinter --repeat until-fail:50
#
# Build first (scripts/test.sh does, or cmake as in the README); the database
# must be up (db/setup.sh). Prints one line per run and a summary; the output
# of a failing run is kept in the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs=5
loops=$((2 * $(nproc)))
two_cores=false
build=build
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --loops) loops="$2"; shift 2 ;;
    --two-cores) two_cores=true; shift ;;
    --build) build="$2"; shift 2 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "test-under-load.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$loops" =~ ^[0-9]+$ ]]; then
  echo "test-under-load.sh: --runs needs a positive number, --loops a number" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-under-load.sh: no build in $build; run scripts/test.sh (or build as the README says) first" >&2
  exit 2
fi
source scripts/runtime-dir.sh

jobs="$(nproc)"
pin=()
if $two_cores; then
  pin=(taskset -c 0,1)
fi

busy_pids=()
stop_busy_loops() {
  for pid in "${busy_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  busy_pids=()
}
trap stop_busy_loops EXIT
for _ in $(seq "$loops"); do
  "${pin[@]}" bash -c 'while :; do :; done' &
  busy_pids+=("$!")
done

echo "test-under-load.sh: $loops busy loops beside ctest -j $jobs${pin:+ on cores 0,1}, $runs run(s)"
passed=0
for run in $(seq "$runs"); do
  log="$build/test-under-load-run$run.log"
  start=$(date +%s)
  status=0
  "${pin[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "${ctest_args[@]}" \
    >"$log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    echo "run $run: passed in ${seconds}s (load average $load)"
    rm -f "$log"
  else
    echo "run $run: FAILED in ${seconds}s (load average $load); output in $log:"
    sed -n '/tests passed/,$p' "$log"
    break
  fi
done
echo "test-under-load.sh: $passed of $runs run(s) passed"
[ "$passed" -eq "$runs" ]
