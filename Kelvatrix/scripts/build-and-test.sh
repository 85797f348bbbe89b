#!/usr/bin/env bash
# Cross-builds Kelvatrix for x86_64 and i686 with MinGW-w64 and runs the test
# programs under Wine (scripts/run-suites.sh): the x86_64 suite in a fresh
# 64-bit prefix through the 64-bit loader alone, made while the compilers run;
# then the i686 suite in a fresh 32-bit prefix of its own, where this machine
# runs 32-bit programs. Where it does not, one line says so and the x86_64
# suite alone decides the exit status.
#
# KELVATRIX_I686=off skips the i686 suite as such a machine would
# (scripts/i686-check.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# The setup dialog's test opens windows: without a display, the whole run (the
# Wine session's desktop process included) gets a virtual one of its own.
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$here/../scripts/with-virtual-display.sh" bash "$0" "$@"
fi
jobs="$(nproc)"
archs=(x86_64 i686)
work="$here/build-wine"
prefix="$work/prefix"
session="$here/scripts/wine-session.sh"

# The prefix takes a while to make; make it while the compilers run.
mkdir -p "$work"
bash "$session" start "$prefix" >"$work/session.log" 2>&1 &
session_pid=$!
# On any exit: let a start that is still running finish, then end the session.
trap 'wait "$session_pid" 2>/dev/null; bash "$session" stop "$prefix" >/dev/null 2>&1 || true' EXIT

# The tests against the simulated printer run the one of the root project.
root="$(cd "$here/.." && pwd)"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$root/build" --target printer_sim -j "$jobs"

# Both are built everywhere: a build error of either shows on every machine.
for arch in "${archs[@]}"; do
  cmake -S "$here" -B "$here/build-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DKELVATRIX_ARCH="$arch"
  cmake --build "$here/build-$arch" -j "$jobs"
done

if ! wait "$session_pid"; then
  cat "$work/session.log" >&2
  echo "build-and-test.sh: the Wine session did not start" >&2
  exit 1
fi

bash "$here/scripts/run-suites.sh" "$here" "$work"
