#!/usr/bin/env bash
# Runs one test program under Wine beside a simulated printer of its own.
#
#   with-printer.sh <printer_sim> <x86_64|i686> <tcp|serial> <script file> <test program> [arguments...]
#
# A test program is a Windows program of that architecture run under Wine, or
# a host script (*.sh) that runs its Windows programs itself.
#
# tcp:    the printer listens on 127.0.0.100 on a free port; the program finds
#         "address:port" in KELVATRIX_TEST_PRINTER_TCP.
# serial: the printer's pseudo-terminal appears at $WINEPREFIX/ports/COM5, which
#         the session's prefix maps to COM5 (scripts/wine-session.sh); the
#         program finds the port number in KELVATRIX_TEST_PRINTER_COM. Only one
#         program at a time can hold it: such tests take the lock "com5".
# The printer answers by the script file; its record of every byte received
# and sent is handed over as a Windows path in KELVATRIX_TEST_PRINTER_RECORD.
set -euo pipefail
sim="${1:?printer_sim path}"
arch="${2:?x86_64 or i686}"
channel="${3:?tcp or serial}"
script="${4:?script file}"
shift 4

if [ ! -x "$sim" ]; then
  echo "with-printer.sh: no simulated printer at $sim;" \
       "build it first: cmake --build build --target printer_sim (root project)" >&2
  exit 2
fi
if [ -z "${WINEPREFIX:-}" ]; then
  echo "with-printer.sh: WINEPREFIX is not set (see scripts/wine-session.sh)" >&2
  exit 2
fi

work="$(mktemp -d)"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

args=(--script "$script" --record "$work/record.txt")
case "$channel" in
  tcp) args+=(--tcp 127.0.0.100:0) ;;
  serial)
    mkdir -p "$WINEPREFIX/ports"
    args+=(--pty "$WINEPREFIX/ports/COM5")
    export KELVATRIX_TEST_PRINTER_COM=5
    ;;
  *) echo "with-printer.sh: unknown channel '$channel'" >&2; exit 2 ;;
esac

"$sim" "${args[@]}" >"$work/ready.txt" 2>"$work/sim.log" &
sim_pid=$!
for _ in $(seq 1 100); do
  if grep -q '^READY' "$work/ready.txt" 2>/dev/null || ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
ready="$(grep '^READY' "$work/ready.txt" || true)"
if [ -z "$ready" ]; then
  echo "with-printer.sh: the simulated printer did not start:" >&2
  cat "$work/sim.log" >&2
  exit 2
fi
if [ "$channel" = tcp ]; then
  export KELVATRIX_TEST_PRINTER_TCP="$(sed -n 's/.* tcp=\([^ ]*\).*/\1/p' <<<"$ready")"
fi
export KELVATRIX_TEST_PRINTER_RECORD="Z:$(tr / '\\' <<<"$work/record.txt")"

if [[ "$1" == *.sh ]]; then
  bash "$@"
else
  "$(dirname "$0")/../scripts/wine-run.sh" "$arch" "$@"
fi
