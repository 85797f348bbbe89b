#!/usr/bin/env bash
# Cross-builds Kelvatrix for x86_64 and i686 with MinGW-w64 and runs the test
# programs of both under Wine. One fresh Wine prefix serves the whole run: it is
# a 64-bit prefix with its 32-bit part, so both builds run in it, one after the
# other (they share C:\DODIRO).
set -euo pipefail
# The setup dialog's test opens windows: without a display, the whole run (the
# Wine session's desktop process included) gets a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a bash "$0" "$@"
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
archs=(x86_64 i686)
prefix="$here/build-wine/prefix"
session="$here/scripts/wine-session.sh"

# The prefix takes a while to make; make it while the compilers run.
mkdir -p "$here/build-wine"
bash "$session" start "$prefix" >"$here/build-wine/session.log" 2>&1 &
session_pid=$!
# On any exit: let a start that is still running finish, then end the session.
trap 'wait "$session_pid" 2>/dev/null; bash "$session" stop "$prefix" >/dev/null 2>&1 || true' EXIT

# The tests against the simulated printer run the one of the root project.
root="$(cd "$here/.." && pwd)"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$root/build" --target printer_sim -j "$jobs"

for arch in "${archs[@]}"; do
  cmake -S "$here" -B "$here/build-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DKELVATRIX_ARCH="$arch"
  cmake --build "$here/build-$arch" -j "$jobs"
done

if ! wait "$session_pid"; then
  cat "$here/build-wine/session.log" >&2
  echo "build-and-test.sh: the Wine session did not start" >&2
  exit 1
fi

export WINEPREFIX="$prefix"
status=0
for arch in "${archs[@]}"; do
  echo "== Kelvatrix tests, $arch, under Wine"
  ctest --test-dir "$here/build-$arch" --output-on-failure -j "$jobs" --timeout 300 || status=1
done
exit $status
