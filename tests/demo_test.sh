#!/usr/bin/env bash
# The demo command on programs of a tree of its own (copies of the built ones,
# so nothing is built and nothing of the build folder changes), with a demo
# database, a printer address and a lock folder of its own, without a display
# as on a server:
#   1. Ctrl+C (SIGINT to the demo's process group) while the login window and
#      a PELKORA in a session of its own run ends every program of the tree;
#   2. a demo started while an earlier PELKORA runs refuses with its message,
#      starts nothing and leaves that PELKORA alone;
#   3. SIGTERM to the demo alone while the login window is open ends it and
#      everything it started, with status 143;
#   4. a closed terminal (its shell passes the hangup on to the demo, and
#      nothing the demo writes reaches it any more) ends everything, with the
#      hangup's status 129.
# After Ctrl+C and SIGTERM the demo says why it ended on its own line, with no
# report of bash's about the programs it ended.
# Waits are for events, bounded only against a hang.
#
# usage: demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"

work="$(mktemp -d "${TMPDIR:-/tmp}/demo-test.XXXXXX")"
tree="$work/build"
exe="$tree/app/EXE"
mkdir -p "$exe" "$tree/tools/printer_sim" "$work/run"
chmod 700 "$work/run"
cp "$build_dir/app/EXE/PELKORA.exe" "$build_dir/app/EXE/DRANVEL.Exe" "$exe/"
cp "$build_dir/tools/printer_sim/printer_sim" "$tree/tools/printer_sim/"

unset DISPLAY
export XDG_RUNTIME_DIR="$work/run"
export RFID_DEMO_BUILD="$tree"
export RFID_DB_DEMO="rfid_demo_test_$$"
export RFID_DB_HOST="${RFID_DB_HOST:-127.0.0.1}" RFID_DB_PORT="${RFID_DB_PORT:-5432}"
export RFID_DB_USER="${RFID_DB_USER:-rfid}" RFID_DB_PASSWORD="${RFID_DB_PASSWORD:-rfid}"
export RFID_DEMO_PRINTER="127.0.$((RANDOM % 200 + 20)).$((RANDOM % 200 + 20)):$((RANDOM % 8000 + 1500))"
source "$source_dir/scripts/program-locks.sh"

fail() {
  echo "FAIL: $*" >&2
  for out in "$work"/*.out; do [ -e "$out" ] && { echo "--- $out" >&2; cat "$out" >&2; }; done
  exit 1
}

# The processes that run a program file of the tree (an ended one has no
# program file any more).
tree_processes() {
  find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$tree/*" 2>/dev/null | cut -d/ -f3 || true
}

cleanup() {
  local pid
  # A demo that a failed check left running ends as after Ctrl+C.
  if [ -n "${demo:-}" ] && kill -0 -- "-$demo" 2>/dev/null; then
    kill -INT -- "-$demo" 2>/dev/null || true
    wait_until 60 group_gone || kill -KILL -- "-$demo" 2>/dev/null || true
  elif [ -n "${demo:-}" ] && running "$demo"; then
    kill -TERM "$demo" 2>/dev/null || true
    wait_until 60 demo_ended || kill -KILL "$demo" 2>/dev/null || true
  fi
  if [ -n "${terminal:-}" ]; then kill -KILL "$terminal" 2>/dev/null || true; fi
  for pid in $(tree_processes); do kill -KILL "$pid" 2>/dev/null || true; done
  PGPASSWORD="$RFID_DB_PASSWORD" psql -X -q -h "$RFID_DB_HOST" -p "$RFID_DB_PORT" -U "$RFID_DB_USER" -d postgres \
    -c "drop database if exists \"$RFID_DB_DEMO\" with (force)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# Polls $@ every 0.1 s; gives up only after deadline seconds (a hang).
wait_until() {
  local deadline=$1; shift
  local end=$((SECONDS + deadline))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# PELKORA as the launcher starts it after a login: in a session of its own,
# where no Ctrl+C of the demo's terminal reaches it.
start_pelkora() {
  (cd / && QT_QPA_PLATFORM=offscreen RFID_DB_DRIVER=QPSQL setsid --fork "$exe/PELKORA.exe" QEL \
     </dev/null >"$work/pelkora-$1.out" 2>&1)
  wait_until 120 lock_holder RFID >/dev/null || fail "PELKORA did not take its lock"
}

# The demo as a terminal's job: a process group of its own (its pid is the
# group's) that takes SIGINT, which a script's background command would
# ignore without job control.
set -m
start_demo() {
  bash "$source_dir/scripts/demo.sh" </dev/null >"$work/demo-$1.out" 2>&1 &
  demo=$!
}

# The demo says on its own line why it ended; bash's report that a signal
# ended a program ("Terminated") has no place in its output ($1).
no_signal_report() {
  local report='(.*line [0-9]+: +[0-9]+ +)?(Terminated|Killed|Hangup)( .*)?'
  ! grep -Eqx "$report" "$work/demo-$1.out" ||
    fail "the demo's output after $1 carries bash's report of a signal: $(grep -Ex "$report" "$work/demo-$1.out" | xargs)"
}

demo_ended() { ! running "$demo"; }
launcher_up_or_demo_over() { lock_holder DRANVEL >/dev/null || demo_ended; }
group_gone() { ! kill -0 -- "-$demo" 2>/dev/null; }

# 1. Ctrl+C.
start_demo interrupted
wait_until 240 launcher_up_or_demo_over || fail "the login window did not open"
demo_ended && fail "the demo ended before the login window opened"
grep -q "type the user ID admin" "$work/demo-interrupted.out" || fail "the demo does not say which user ID to type"
start_pelkora after-login
kill -INT -- "-$demo"
wait_until 240 group_gone || fail "the demo's processes did not end after SIGINT"
wait "$demo" && status=0 || status=$?
left="$(tree_processes)"
[ -z "$left" ] || fail "left running after Ctrl+C: $(for pid in $left; do readlink /proc/$pid/exe; done | xargs)"
[ "$status" -ne 0 ] || fail "the demo ended with status 0 after Ctrl+C"
grep -q "the demo ended: Ctrl+C" "$work/demo-interrupted.out" || fail "the demo does not say why it ended"
no_signal_report interrupted
echo "ok: Ctrl+C ended the launcher, PELKORA and the simulated printer (status $status)"

# 2. An earlier PELKORA still runs.
start_pelkora earlier
earlier="$(lock_holder RFID)"
start_demo refused
wait_until 240 launcher_up_or_demo_over || fail "the demo neither refused nor started"
demo_ended || fail "the demo started the launcher while an earlier PELKORA runs"
wait "$demo" && status=0 || status=$?
[ "$status" -eq 1 ] || fail "the demo's status is $status, not 1, while an earlier PELKORA runs"
grep -q "PELKORA.exe of an earlier demo (or another start) still runs: process $earlier" "$work/demo-refused.out" ||
  fail "the demo does not name the PELKORA that still runs"
running "$earlier" || fail "the refusing demo ended the earlier PELKORA"
[ "$(tree_processes)" = "$earlier" ] || fail "the refusing demo started something"
! lock_holder DRANVEL >/dev/null || fail "the refusing demo started the launcher"
echo "ok: a demo refuses to start while an earlier PELKORA runs"

# The earlier PELKORA goes, so that the next demos start.
kill -TERM "$earlier"
earlier_gone() { ! running "$earlier"; }
wait_until 60 earlier_gone || fail "the earlier PELKORA did not end on SIGTERM"

# The process group of the session in which the demo runs the login window.
session_group() { ps -o pgid= -p "$(lock_holder DRANVEL)" | tr -d ' '; }
session_gone() { ! kill -0 -- "-$session" 2>/dev/null; }

# Checks that what ended the demo ($1) ended everything it started, that the
# demo's status is $2 and, when $3 is given, that its output says so.
check_ended_by() {
  local left
  wait_until 60 session_gone || fail "the login window's session still runs after $1"
  left="$(tree_processes)"
  [ -z "$left" ] || fail "left running after $1: $(for pid in $left; do readlink /proc/$pid/exe; done | xargs)"
  [ "$status" -eq "$2" ] || fail "the demo's status after $1 is $status, not $2"
  [ -z "${3:-}" ] || grep -q "the demo ended: $3" "$work/demo-$1.out" || fail "the demo does not say that $1 ended it"
  no_signal_report "$1"
}

# 3. SIGTERM to the demo alone while the login window is open.
start_demo SIGTERM
wait_until 240 launcher_up_or_demo_over || fail "the login window did not open"
demo_ended && fail "the demo ended before the login window opened"
session="$(session_group)"
kill -TERM "$demo"
wait_until 240 demo_ended || fail "the demo did not end on SIGTERM while the login window is open"
wait "$demo" && status=0 || status=$?
check_ended_by SIGTERM 143 SIGTERM
echo "ok: SIGTERM at the login window ended the demo and everything it started (status $status)"

# 4. The terminal closes. Its shell, which a script stands in for here, passes
# the hangup on to the demo and tells its status; the pseudo-terminal that
# script runs it in goes with script.
cat >"$work/terminal-shell.sh" <<'EOF2'
bash "$1" </dev/null &
demo=$!
echo "$demo" >"$2.pid"
trap 'kill -HUP "$demo"' HUP
while :; do
  wait "$demo"
  status=$?
  kill -0 "$demo" 2>/dev/null || break
done
echo "$status" >"$2"
EOF2
script -qfc "exec bash '$work/terminal-shell.sh' '$source_dir/scripts/demo.sh' '$work/hangup.status'" /dev/null \
  </dev/null >"$work/demo-hangup.out" 2>&1 &
terminal=$!
pid_told() { [ -s "$work/hangup.status.pid" ]; }
wait_until 60 pid_told || fail "the terminal's shell did not start the demo"
demo="$(cat "$work/hangup.status.pid")"
wait_until 240 launcher_up_or_demo_over || fail "the login window did not open in the terminal"
demo_ended && fail "the demo in the terminal ended before the login window opened"
session="$(session_group)"
kill -KILL "$terminal"
wait "$terminal" 2>/dev/null || true
status_told() { [ -s "$work/hangup.status" ]; }
wait_until 240 status_told || fail "the demo did not end when its terminal closed"
status="$(cat "$work/hangup.status")"
check_ended_by hangup 129
echo "ok: a closed terminal ended the demo and everything it started (status $status)"
