#!/usr/bin/env bash
# The demo: installs, builds the two programs and the simulated printer,
# starts the simulated printer and PostgreSQL with a fresh demo register,
# writes CONFIG.INI for them and opens the launcher DRANVEL. Without an X
# display the programs run on a virtual one of their own
# (scripts/with-virtual-display.sh). The demo lasts until PELKORA (or
# the login window, when nobody logs in) closes; Ctrl+C ends everything it
# started, PELKORA included.
#
# Settings: RFID_DB_HOST, RFID_DB_PORT, RFID_DB_USER, RFID_DB_PASSWORD,
# RFID_DB_DEMO (see db/setup.sh); RFID_DEMO_SECONDS, when set, ends the program
# after that many seconds and lists the windows it had open (a check that the
# demo comes up on a machine without a screen); RFID_DEMO_BUILD, a build folder
# whose programs are run as they are (nothing is installed or built), with the
# demo's record folder beside it; RFID_DEMO_PRINTER, the simulated printer's
# ADDRESS:PORT instead of the one in scripts/demo-settings.ini.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

export RFID_DB_HOST="${RFID_DB_HOST:-127.0.0.1}"
export RFID_DB_PORT="${RFID_DB_PORT:-5432}"
export RFID_DB_USER="${RFID_DB_USER:-rfid}"
export RFID_DB_PASSWORD="${RFID_DB_PASSWORD:-rfid}"
export RFID_DB_DEMO="${RFID_DB_DEMO:-rfid_demo}"
# The printer settings of CONFIG.INI: values the configuration window saves
# as they are, with the simulated printer's address.
settings="$root/scripts/demo-settings.ini"
printer="${RFID_DEMO_PRINTER:-$(sed -n 's/^PRINT_IP=//p' "$settings"):$(sed -n 's/^PRINT_PORT=//p' "$settings")}"
printer_address="${printer%:*}"
printer_port="${printer##*:}"

build="${RFID_DEMO_BUILD:-$root/build}"
exe="$build/app/EXE"
run="$(dirname "$build")/demo-run"

source scripts/runtime-dir.sh
say() { echo "demo.sh: $*"; }
now() { date +%H:%M:%S; }

source scripts/program-locks.sh

# Ends the program of this demo that holds lock $1 (its file $2 in this
# build; a program of another build holding the same name is left alone):
# asked first, as a logout would, then killed. Says what it ended.
end_program() {
  local pid
  pid="$(lock_holder "$1")" || return 0
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$2" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do running "$pid" || break; sleep 0.1; done
  if running "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  say "ended $(basename "$2") (process $pid)"
}

# A program of an earlier demo would keep this one from showing its window
# (one instance only): PELKORA would not open after the login, and the earlier
# one would go on with the database this demo is about to recreate.
for name in RFID:PELKORA.exe DRANVEL:DRANVEL.Exe; do
  if pid="$(lock_holder "${name%%:*}")"; then
    say "${name#*:} of an earlier demo (or another start) still runs: process $pid, $(readlink "/proc/$pid/exe" 2>/dev/null || echo "?")." >&2
    say "close its window (or end it: kill $pid) and start the demo again. Nothing was started." >&2
    exit 1
  fi
done

if [ -z "${RFID_DEMO_BUILD:-}" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # Only what the demo runs; scripts/test.sh builds the rest.
  cmake --build build -j "$(nproc)" --target PELKORA DRANVEL printer_sim
  # The printer's ping needs a raw ICMP socket where datagram ones are not allowed.
  bash scripts/set-ping-capability.sh || echo "could not give PELKORA.exe cap_net_raw: run it as root to ping"
fi

mkdir -p "$run"

printer_pid=""
session_pid=""
reason=""
# Ends everything the demo started and exits with the status it ends with.
# Every step runs even when the terminal is gone (a closed terminal fails
# every line written to it).
finish() {
  local status=$?
  set +e
  trap - EXIT INT TERM HUP
  end_program RFID "$exe/PELKORA.exe"
  end_program DRANVEL "$exe/DRANVEL.Exe"
  # The rest of the session (its virtual display's X server, the waits) is a
  # process group of its own.
  if [ -n "$session_pid" ] && running "$session_pid"; then
    kill -TERM -- "-$session_pid" 2>/dev/null
    wait "$session_pid" 2>/dev/null
  fi
  if [ -n "$printer_pid" ] && running "$printer_pid"; then
    kill -TERM "$printer_pid" 2>/dev/null || true
    wait "$printer_pid" 2>/dev/null || true
  fi
  if [ -z "$reason" ] && [ "$status" -ne 0 ]; then
    reason="a step failed (exit status $status, see above)"
  fi
  if [ -n "$reason" ]; then say "$(now): the demo ended: $reason"; fi
  exit "$status"
}
stop_on() {
  reason="$1; everything the demo started is ended"
  exit "$2"
}
trap finish EXIT
trap 'stop_on "Ctrl+C (SIGINT)" 130' INT
trap 'stop_on "SIGTERM" 143' TERM
trap 'stop_on "the terminal closed (SIGHUP)" 129' HUP

# The printer first: tags must reach the simulated printer and nothing else
# that may hold its address.
"$build/tools/printer_sim/printer_sim" --tcp "$printer_address:$printer_port" \
  --record "$run/printer.rec" >"$run/printer.out" 2>&1 &
printer_pid=$!
for _ in $(seq 1 50); do
  if grep -q '^READY' "$run/printer.out" || ! running "$printer_pid"; then break; fi
  sleep 0.1
done
if ! grep -q '^READY' "$run/printer.out"; then
  echo "demo.sh: the simulated printer cannot listen on $printer_address:$printer_port:" >&2
  sed 's/^/  /' "$run/printer.out" >&2
  if grep -q "Address already in use" "$run/printer.out"; then
    echo "demo.sh: another program holds that address (ss -ltnp 'sport = :$printer_port' shows which);" \
         "end it and start the demo again. DRANVEL was not started." >&2
  else
    echo "demo.sh: DRANVEL was not started." >&2
  fi
  exit 1
fi
echo "simulated printer: $(head -n 1 "$run/printer.out")"

# A fresh demo register on every run.
bash db/setup.sh --demo

# The connection settings as the launcher would hand them over, then the
# printer settings. The file is in code page 949 with CR LF line ends.
umask 077
{
  cat <<EOF2
[CONNECTINFO]
DB_IP=$RFID_DB_HOST
DB_PORT=$RFID_DB_PORT
DB_SID=$RFID_DB_DEMO
DB_USER=$RFID_DB_USER
DB_PW=$RFID_DB_PASSWORD
USER_ID=admin
DB_OWNER=VOVIV
EOF2
  sed -e "s/^PRINT_IP=.*/PRINT_IP=$printer_address/" -e "s/^PRINT_PORT=.*/PRINT_PORT=$printer_port/" "$settings"
} | sed 's/$/\r/' | iconv -f UTF-8 -t CP949 >"$exe/CONFIG.INI"
umask 022

export RFID_DB_DRIVER=QPSQL
program="$exe/DRANVEL.Exe"

# Runs the launcher and waits for what it leads to: its end without a login,
# or PELKORA, which it starts after a login (it writes CONFIG.INI just before)
# and then closes. Writes why it returned to the file $outcome.
run_program() {
  local config_before pid=""
  config_before="$(stat -c '%i %y' "$exe/CONFIG.INI")"
  if [ -n "${RFID_DEMO_SECONDS:-}" ]; then
    "$program" &
    pid=$!
    sleep "$RFID_DEMO_SECONDS"
    xwininfo -root -children | grep '"' || true
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
    echo "RFID_DEMO_SECONDS=$RFID_DEMO_SECONDS passed" >"$outcome"
    return
  fi
  # The launcher writes to the terminal; bash's report that a signal ended it
  # (a bare "Terminated" when the demo ends it) does not: the demo says on
  # its own line why it ended.
  { "$program" 2>&3 3>&-; } 3>&2 2>/dev/null || true
  if [ "$(stat -c '%i %y' "$exe/CONFIG.INI")" = "$config_before" ]; then
    echo "the login window was closed without a login" >"$outcome"
    return
  fi
  # PELKORA takes its lock first thing; a loaded machine may take a while.
  for _ in $(seq 1 600); do
    pid="$(lock_holder RFID)" && break
    sleep 0.1
  done
  if [ -z "$pid" ]; then
    echo "PELKORA did not start after the login (its daily log is in $exe)" >"$outcome"
    return
  fi
  say "$(now): PELKORA runs (process $pid); the demo lasts until it closes."
  while running "$pid"; do sleep 1; done
  echo "PELKORA was closed" >"$outcome"
}
export RFID_DEMO_SECONDS

outcome="$run/outcome"
rm -f "$outcome"
say "starting $program"
say "in the login window type the user ID admin (or kimrfid) and click \"로 그 인\"; the other fields come filled in from CONFIG.INI."
say "Ctrl+C here ends the demo and everything it started."
# The session runs in the background, in a process group of its own, and the
# demo waits for it: bash runs a trap only once the command in front has
# ended, and a wait ends at once on a signal, so SIGTERM, SIGHUP and Ctrl+C
# end the demo at once, also while the login window is open. Its status says
# nothing more than the outcome file.
set -m
if [ -n "${DISPLAY:-}" ]; then
  run_program &
else
  say "no X display: running on a virtual display of its own (a screen nobody sees; set RFID_DEMO_SECONDS to list its windows)"
  bash scripts/with-virtual-display.sh \
    bash -c "$(for v in exe program outcome; do printf '%s=%q; ' "$v" "${!v}"; done)
             $(declare -f run_program lock_holder running say now); run_program" &
fi
session_pid=$!
set +m
wait "$session_pid" || true
reason="$(cat "$outcome" 2>/dev/null || echo "the login window ended")"
