#!/usr/bin/env bash
# Checks every Windows program path that the i686 suite starts against the
# 32-bit prefix that its session makes, without running a 32-bit program, so
# that a machine that runs none (where the suite itself is skipped) still
# catches a path the prefix lacks. Wine's 32-bit loader is replaced by
# tests/wine32-stand-in.sh, which lays the prefix out as Wine does and fails
# for a program that is not there; then the session starts as
# scripts/wine-session.sh starts it and the built i686 ctest tree runs in it.
# The verdicts of its tests say nothing here (no program really runs); the
# programs they asked for do.
#
#   i686-paths.sh <scripts folder> <i686 ctest tree> <work folder>
#
# Status 77 when the i686 tree has not been built.
set -euo pipefail
scripts="${1:?usage: i686-paths.sh <scripts folder> <i686 ctest tree> <work folder>}"
tree="${2:?usage: i686-paths.sh <scripts folder> <i686 ctest tree> <work folder>}"
work="${3:?usage: i686-paths.sh <scripts folder> <i686 ctest tree> <work folder>}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -f "$tree/CTestTestfile.cmake" ]; then
  echo "i686-paths.sh: no i686 ctest tree at $tree; build it first (scripts/build-and-test.sh)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/bin"
# No Wine program runs, so no server is needed.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
chmod +x "$work/bin/wineserver"
export PATH="$work/bin:$PATH"
export KELVATRIX_WINE32_LOADER="$here/wine32-stand-in.sh"
export KELVATRIX_STAND_IN_LOG="$work/programs.log"
prefix="$work/prefix-i686"
: >"$KELVATRIX_STAND_IN_LOG"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

bash "$scripts/wine-session.sh" start "$prefix" i686 >"$work/session.log" 2>&1 ||
  fail "the i686 session did not start: $(tail -n 3 "$work/session.log")"
WINEPREFIX="$prefix" ctest --test-dir "$tree" -j "$(nproc)" --timeout 120 >"$work/ctest.log" 2>&1 || true
bash "$scripts/wine-session.sh" stop "$prefix" >/dev/null 2>&1 || true

while read -r missing; do
  fail "the i686 suite starts ${missing#missing }, which its 32-bit prefix lacks"
done < <(grep '^missing ' "$KELVATRIX_STAND_IN_LOG" || true)

# Each of these must have been started, so that a part of the suite that no
# longer reaches its programs does not pass unchecked.
started() { grep -qi "^found $1" "$KELVATRIX_STAND_IN_LOG" || grep -qi "^missing $1" "$KELVATRIX_STAND_IN_LOG"; }
for program in wineboot reg cscript '.*\\regsvr32\.exe' '.*\\cscript\.exe'; do
  started "$program" || fail "nothing of the suite started $program"
done
tests="$(ctest --test-dir "$tree" -N | sed -n 's/^Total Tests: //p')"
programs="$(grep -c . "$KELVATRIX_STAND_IN_LOG" || true)"
[ "${programs:-0}" -gt "${tests:-0}" ] || fail "$programs programs started for $tests tests"

if [ "$failures" -gt 0 ]; then
  echo "--- programs the i686 suite started:"
  cat "$KELVATRIX_STAND_IN_LOG"
  exit 1
fi
echo "the i686 suite's $programs program starts are all in its 32-bit prefix"
