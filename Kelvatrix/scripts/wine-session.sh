#!/usr/bin/env bash
# Starts or ends the Wine session of one test run.
#
#   wine-session.sh start <prefix>   fresh prefix, persistent wineserver, keep-alive process
#   wine-session.sh stop  <prefix>   ends the keep-alive process and this prefix's wineserver
#
# The prefix is a 64-bit one, made and kept alive through the 64-bit loader
# alone: where 32-bit programs run, it runs them too.
#
# Why the keep-alive: the first Wine program of a prefix starts Wine's background
# processes (services, explorer, rpcss), and they inherit that program's output
# pipe. Under ctest every test would then wait for them (or hang). Starting them
# once, from a long-lived process whose output goes to a file, keeps the tests'
# pipes clean. `wineserver -p` keeps the server up between tests, so each test
# does not pay for its start.
set -euo pipefail

action="${1:?usage: wine-session.sh start|stop <prefix>}"
prefix="${2:?usage: wine-session.sh start|stop <prefix>}"
prefix="$(realpath -m "$prefix")"
export WINEPREFIX="$prefix"
source "$(dirname "$0")/wine-env.sh"
state="$prefix.session"

start() {
  if [ -f "$state/keepalive.pid" ]; then stop; fi
  rm -rf "$prefix" "$state"
  mkdir -p "$prefix" "$state"
  wineserver -p
  "$wine64_loader" wineboot -i >"$state/wineboot.log" 2>&1
  # COM5 leads to a simulated printer: the serial tests start one with its
  # pseudo-terminal linked at $prefix/ports/COM5 (tests/with-printer.sh). Wine
  # maps its ports when the device services start, so they start again.
  "$wine64_loader" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$prefix/ports/COM5" /f >"$state/ports.log" 2>&1
  wineserver -k
  wineserver -w
  wineserver -p
  # A script host that uses COM and sleeps until it is ended.
  cat >"$prefix/drive_c/keepalive.js" <<'JS'
new ActiveXObject("Scripting.FileSystemObject").CreateTextFile("C:\\keepalive.ready").Close();
while (true) WScript.Sleep(60000);
JS
  "$wine64_loader" cscript //nologo 'C:\keepalive.js' </dev/null >"$state/keepalive.log" 2>&1 &
  echo $! >"$state/keepalive.pid"
  # Wait until the script host is up, so that the background processes exist
  # before the first test starts.
  for _ in $(seq 1 100); do
    if [ -f "$prefix/drive_c/keepalive.ready" ]; then break; fi
    sleep 0.2
  done
}

stop() {
  if [ -f "$state/keepalive.pid" ]; then
    kill "$(cat "$state/keepalive.pid")" 2>/dev/null || true
    rm -f "$state/keepalive.pid"
  fi
  # Ends the server of this prefix and every Wine process that runs in it.
  if [ -d "$prefix" ]; then wineserver -k 2>/dev/null || true; fi
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "unknown action: $action" >&2; exit 2 ;;
esac
