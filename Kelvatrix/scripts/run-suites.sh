#!/usr/bin/env bash
# Runs the built test suites under Wine: the x86_64 suite in the session that
# the caller started (prefix <work folder>/prefix), then the i686 suite in a
# session of its own whose 32-bit prefix the 32-bit loader makes, where this
# machine runs 32-bit programs (scripts/i686-check.sh). Where it does not, one
# line says so, after the suites, and the x86_64 suite alone decides the status.
#
#   run-suites.sh <build root> <work folder>
#
# <build root> holds the ctest trees build-x86_64 and build-i686.
# KELVATRIX_I686=off skips the i686 suite, with nothing tried.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="${1:?usage: run-suites.sh <build root> <work folder>}"
work="${2:?usage: run-suites.sh <build root> <work folder>}"
jobs="$(nproc)"
session="$here/wine-session.sh"
prefix32="$work/prefix-i686"

suite() {
  echo "== Kelvatrix tests, $1, under Wine"
  WINEPREFIX="$2" ctest --test-dir "$root/build-$1" --output-on-failure -j "$jobs" --timeout 300
}

status=0
suite x86_64 "$work/prefix" || status=1

if [ "${KELVATRIX_I686:-auto}" != off ]; then
  trap 'bash "$session" stop "$prefix32" >/dev/null 2>&1 || true' EXIT
  # Where no 32-bit program runs this fails at once; the check below says why.
  bash "$session" start "$prefix32" i686 >"$work/session-i686.log" 2>&1 || true
fi
if i686_skipped="$(WINEPREFIX="$prefix32" bash "$here/i686-check.sh" "$work")"; then
  if [ ! -f "$prefix32.session/keepalive.pid" ]; then
    cat "$work/session-i686.log" >&2
    echo "run-suites.sh: 32-bit programs run, but the i686 session did not start" >&2
    exit 1
  fi
  suite i686 "$prefix32" || status=1
elif [ -z "$i686_skipped" ]; then
  echo "run-suites.sh: could not find out whether the i686 suite can run" >&2
  exit 1
fi
if [ -n "$i686_skipped" ]; then
  echo "$i686_skipped"
fi
exit $status
