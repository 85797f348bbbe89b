#!/usr/bin/env bash
# Starts or ends the Wine session of one test suite.
#
#   wine-session.sh start <prefix> [x86_64|i686]   fresh prefix, persistent wineserver, keep-alive process
#   wine-session.sh stop  <prefix>                 ends the keep-alive process and this prefix's wineserver
#
# Each suite has a prefix of its own, made and kept alive through the loader
# that runs its programs (x86_64, the default: a 64-bit prefix through the
# 64-bit loader; i686: a 32-bit prefix through the 32-bit loader). A 64-bit
# prefix made through the 64-bit loader alone has no 32-bit half (no
# C:\windows\syswow64) where that loader cannot start the 32-bit one, so the
# i686 suite does not borrow it.
#
# Why the keep-alive: the first Wine program of a prefix starts Wine's background
# processes (services, explorer, rpcss), and they inherit that program's output
# pipe. Under ctest every test would then wait for them (or hang). Starting them
# once, from a long-lived process whose output goes to a file, keeps the tests'
# pipes clean. `wineserver -p` keeps the server up between tests, so each test
# does not pay for its start.
set -euo pipefail

action="${1:?usage: wine-session.sh start|stop <prefix> [x86_64|i686]}"
prefix="${2:?usage: wine-session.sh start|stop <prefix> [x86_64|i686]}"
arch="${3:-x86_64}"
prefix="$(realpath -m "$prefix")"
export WINEPREFIX="$prefix"
source "$(dirname "$0")/wine-env.sh"
loader="$(wine_loader "$arch")"
case "$arch" in
  x86_64) export WINEARCH=win64 ;;
  i686) export WINEARCH=win32 ;;
esac
state="$prefix.session"

start() {
  if [ -f "$state/keepalive.pid" ]; then stop; fi
  rm -rf "$prefix" "$state"
  mkdir -p "$prefix" "$state"
  wineserver -p
  "$loader" wineboot -i >"$state/wineboot.log" 2>&1
  check_prefix
  # COM5 leads to a simulated printer: the serial tests start one with its
  # pseudo-terminal linked at $prefix/ports/COM5 (tests/with-printer.sh). Wine
  # maps its ports when the device services start, so they start again.
  "$loader" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$prefix/ports/COM5" /f >"$state/ports.log" 2>&1
  wineserver -k
  wineserver -w
  wineserver -p
  # A script host that uses COM and sleeps until it is ended.
  cat >"$prefix/drive_c/keepalive.js" <<'JS'
new ActiveXObject("Scripting.FileSystemObject").CreateTextFile("C:\\keepalive.ready").Close();
while (true) WScript.Sleep(60000);
JS
  "$loader" cscript //nologo 'C:\keepalive.js' </dev/null >"$state/keepalive.log" 2>&1 &
  echo $! >"$state/keepalive.pid"
  # Wait until the script host is up, so that the background processes exist
  # before the first test starts.
  for _ in $(seq 1 100); do
    if [ -f "$prefix/drive_c/keepalive.ready" ]; then return 0; fi
    sleep 0.2
  done
  echo "wine-session.sh: the keep-alive script host did not start (see $state/keepalive.log)" >&2
  return 1
}

# The prefix must hold the programs that the suite's tests start, built for
# the suite's architecture, in its system folder; else its tests would fail for
# a reason that has nothing to do with them.
check_prefix() {
  local folder="$prefix/drive_c/windows/system32" want program
  case "$arch" in x86_64) want=8664 ;; i686) want=014c ;; esac
  for program in regsvr32.exe cscript.exe reg.exe; do
    if [ ! -f "$folder/$program" ] || [ "$(pe_machine "$folder/$program")" != "$want" ]; then
      echo "wine-session.sh: the $arch prefix $prefix has no $arch $program in C:\\windows\\system32" \
           "(see $state/wineboot.log)" >&2
      return 1
    fi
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
