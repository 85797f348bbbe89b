#!/usr/bin/env bash
# Finds out whether this machine runs the i686 test programs, by trying: a tiny
# 32-bit Windows program runs under Wine's 32-bit loader in the session's
# prefix. Some kernels run no 32-bit programs at all, and package lists do not
# tell.
#
#   i686-check.sh <work folder>        WINEPREFIX: the session's prefix
#
# Status 0 and no output when the program ran. Otherwise status 1 and one line
# on standard output: which suite is skipped, why, and how to enable it.
# Status 2 when the check itself could not be made.
#
# KELVATRIX_I686=off answers "cannot" without trying, as a machine that runs no
# 32-bit programs would (KELVATRIX_I686=auto, the default, tries).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
work="${1:?usage: i686-check.sh <work folder>}"
sentinel="i686 program ran"

skip() {
  echo "Kelvatrix: i686 suite skipped: $1; $2"
  exit 1
}

case "${KELVATRIX_I686:-auto}" in
  auto) ;;
  off) skip "KELVATRIX_I686=off" "unset it to run the suite" ;;
  *) echo "i686-check.sh: KELVATRIX_I686 is '$KELVATRIX_I686'; use auto or off" >&2; exit 2 ;;
esac
if [ -z "${WINEPREFIX:-}" ]; then
  echo "i686-check.sh: WINEPREFIX is not set (see scripts/wine-session.sh)" >&2
  exit 2
fi
if [ ! -e "$wine32_loader" ]; then
  skip "Wine's 32-bit loader $wine32_loader is missing" "install wine32:i386 (scripts/install-deps.sh) to run it"
fi

mkdir -p "$work"
probe="$work/i686-probe.exe"
if ! i686-w64-mingw32-gcc-posix -static -o "$probe" -x c - <<EOC
#include <stdio.h>
int main(void) { puts("$sentinel"); return 0; }
EOC
then
  echo "i686-check.sh: could not build the 32-bit probe with i686-w64-mingw32-gcc-posix" >&2
  exit 2
fi

# Started by bash's exec, which reports a program that the kernel refuses by
# status 126 (timeout's own execvp would hand it to sh instead).
status=0
output="$(timeout 120 bash -c 'exec "$@"' run32 "$wine32_loader" "$probe" 2>&1 </dev/null)" || status=$?
output="$(tr -d '\r' <<<"$output")"
if [ "$status" -eq 0 ] && grep -qx "$sentinel" <<<"$output"; then
  exit 0
fi
if [ "$status" -eq 126 ]; then
  why="$(LC_ALL=C bash -c 'exec "$0" --version' "$wine32_loader" 2>&1 | sed -n '1s/^.*line 1: //p')" || true
  if [[ "$why" == *"Exec format error"* ]]; then
    skip "this kernel runs no 32-bit programs ($why)" "boot it with ia32_emulation=on to run the suite"
  fi
fi
skip "a 32-bit program did not run under Wine (status $status: $(grep -m1 . <<<"$output" || echo "no output"))" \
     "see the output of $wine32_loader $probe"
