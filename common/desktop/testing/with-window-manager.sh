#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with a window manager
# (openbox), as on an operator's desktop: title bars, frames and focus come
# from the window manager, not from Qt.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
# The window manager is ready once it names its check window on the root.
for _ in $(seq 200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    break
  fi
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
"$@"
