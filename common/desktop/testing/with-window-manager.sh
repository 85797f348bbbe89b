#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with a window manager
# (openbox), as on an operator's desktop: title bars, frames and focus come
# from the window manager, not from Qt. When the window manager does not come
# up, the command does not run and one line says why: without it the
# command's verdict would be about other windows than an operator's.
set -euo pipefail
me="with-window-manager.sh"

if [ "${1:-}" != "--inside" ]; then
  root="$(cd "$(dirname "$0")/../../.." && pwd)"
  exec bash "$root/scripts/with-virtual-display.sh" bash "$0" --inside "$@"
fi
shift

# However busy the machine, openbox takes its display within this; only an
# openbox that hangs takes it all.
wait_seconds=300
log="$(mktemp "${TMPDIR:-/tmp}/openbox.XXXXXX")"
openbox --sm-disable >"$log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; rm -f "$log"' EXIT

# The window manager is ready once it names its check window on the root.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
deadline=$((SECONDS + wait_seconds))
until managing; do
  if ! kill -0 "$wm" 2>/dev/null; then
    status=0
    wait "$wm" || status=$?
    echo "$me: the window manager (openbox) ended with status $status before it took the display; $* did not run:" \
      "$(tr '\n' ' ' <"$log")" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "$me: the window manager (openbox) did not take the display within ${wait_seconds} s; $* did not run" >&2
    exit 1
  fi
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
"$@"
