#!/usr/bin/env bash
# The demo: installs, builds the two programs and the simulated printer,
# starts the simulated printer and PostgreSQL with a fresh demo register,
# writes CONFIG.INI for them and opens the launcher DRANVEL. Without an X
# display the programs run under xvfb-run.
#
# Settings: RFID_DB_HOST, RFID_DB_PORT, RFID_DB_USER, RFID_DB_PASSWORD,
# RFID_DB_DEMO (see db/setup.sh); RFID_DEMO_SECONDS, when set, ends the program
# after that many seconds and lists the windows it had open (a check that the
# demo comes up on a machine without a screen).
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
printer_address="$(sed -n 's/^PRINT_IP=//p' "$settings")"
printer_port="$(sed -n 's/^PRINT_PORT=//p' "$settings")"

source scripts/runtime-dir.sh

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs; scripts/test.sh builds the rest.
cmake --build build -j "$(nproc)" --target PELKORA DRANVEL printer_sim
# The printer's ping needs a raw ICMP socket where datagram ones are not allowed.
bash scripts/set-ping-capability.sh || echo "could not give PELKORA.exe cap_net_raw: run it as root to ping"

exe="$root/build/app/EXE"
run="$root/demo-run"
mkdir -p "$run"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The printer first: tags must reach the simulated printer and nothing else
# that may hold its address.
"$root/build/tools/printer_sim/printer_sim" --tcp "$printer_address:$printer_port" \
  --record "$run/printer.rec" >"$run/printer.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  if grep -q '^READY' "$run/printer.out" || ! kill -0 "${pids[0]}" 2>/dev/null; then break; fi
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
  cat "$settings"
} | sed 's/$/\r/' | iconv -f UTF-8 -t CP949 >"$exe/CONFIG.INI"
umask 022

export RFID_DB_DRIVER=QPSQL
program="$exe/DRANVEL.Exe"

run_program() {
  if [ -n "${RFID_DEMO_SECONDS:-}" ]; then
    "$program" &
    local pid=$!
    sleep "$RFID_DEMO_SECONDS"
    xwininfo -root -children | grep '"' || true
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
  else
    "$program"
    # The launcher ends once it has started PELKORA; the demo lasts as long as
    # PELKORA does.
    while pgrep -f -- "$exe/PELKORA.exe" >/dev/null; do sleep 1; done
  fi
}
export RFID_DEMO_SECONDS

echo "starting $program"
if [ -n "${DISPLAY:-}" ]; then
  run_program
else
  echo "no X display: running under xvfb-run (a virtual screen nobody sees; set RFID_DEMO_SECONDS to list its windows)"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "exe=$(printf '%q' "$exe"); program=$(printf '%q' "$program"); $(declare -f run_program); run_program"
fi
