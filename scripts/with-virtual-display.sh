#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1280x1024, 24-bit
# colour), for programs that need a display where there is none. The X
# server picks a free display number itself and holds it by its lock file
# (-displayfd), so any number of these can start side by side, also those of
# other users of the machine, without two taking the same display. The
# command starts once the server accepts connections, with DISPLAY and
# XAUTHORITY set; only it (and what it starts) knows the server's cookie.
# Exits with the command's status; the server ends with it.
#
#   with-virtual-display.sh COMMAND [ARGS...]
set -euo pipefail
me="with-virtual-display.sh"
if [ $# -eq 0 ]; then
  echo "usage: $me COMMAND [ARGS...]" >&2
  exit 2
fi
for program in Xvfb xauth mcookie; do
  if ! command -v "$program" >/dev/null; then
    echo "$me: $program is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/virtual-display.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The server takes every cookie of its file, whatever display the entry
# names; the client finds its cookie by the display's number, added below.
auth="$work/Xauthority"
cookie="$(mcookie)"
touch "$auth"
xauth -q -f "$auth" add :0 . "$cookie"

# The server writes its display number to the pipe once it accepts
# connections; a server that fails to start ends without writing, which
# ends the read.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" \
  3>"$work/display" </dev/null >"$work/server.log" 2>&1 &
server=$!
# The server ends with this script, also when a signal ends it.
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
number=""
read -r number <"$work/display" || true
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "$me: the X server (Xvfb) did not start:" >&2
  sed 's/^/  /' "$work/server.log" >&2
  exit 1
fi
xauth -q -f "$auth" add ":$number" . "$cookie"

status=0
DISPLAY=":$number" XAUTHORITY="$auth" "$@" || status=$?
exit "$status"
