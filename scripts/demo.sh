#!/usr/bin/env bash
# The demo: installs, builds, starts PostgreSQL with the demo register and the
# simulated printer, writes CONFIG.INI for them and opens the launcher DRANVEL
# (PELKORA itself while the launcher is not built). Without an X display the
# programs run under xvfb-run.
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
printer_address="127.0.0.100"
printer_port="9100"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
# The printer's ping needs a raw ICMP socket where datagram ones are not allowed.
bash scripts/set-ping-capability.sh || echo "could not give PELKORA.exe cap_net_raw: run it as root to ping"
bash db/setup.sh --demo

exe="$root/build/app/EXE"
run="$root/demo-run"
mkdir -p "$run"

# The connection settings as the launcher would hand them over, and the
# printer on the simulated printer's address. The file is in code page 949.
umask 077
iconv -f UTF-8 -t CP949 >"$exe/CONFIG.INI" <<EOF
[CONNECTINFO]
DB_IP=$RFID_DB_HOST
DB_PORT=$RFID_DB_PORT
DB_SID=$RFID_DB_DEMO
DB_USER=$RFID_DB_USER
DB_PW=$RFID_DB_PASSWORD
USER_ID=admin
DB_OWNER=VOVIV
[CONFIGINFO]
PRINT_KIND=0
PRINT_OUT=0
PRINT_CPORT=0
PRINT_IP=$printer_address
PRINT_PORT=$printer_port
TAG_KIND=0
TAG_FORM=0
PITCH=0
SENSOR_TYPE=0
LABEL_TOTALHEIGHT=510
LABEL_HEIGHT=480
LABEL_WIDTH=940
SERIAL_NO=PDA0001
PRINT_LOG=1
FEEDING=0
PRINT_TOPLINE=물자사랑
PRINT_SPEED=5
EOF
sed -i 's/$/\r/' "$exe/CONFIG.INI"
umask 022

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

printer="$root/build/tools/printer_sim/printer_sim"
if [ -x "$printer" ]; then
  "$printer" --tcp "$printer_address:$printer_port" --record "$run/printer.rec" >"$run/printer.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    grep -q '^READY' "$run/printer.out" 2>/dev/null && break
    sleep 0.1
  done
  echo "simulated printer: $(head -n 1 "$run/printer.out")"
else
  echo "the simulated printer is not built: printing has no peer"
fi

export RFID_DB_DRIVER=QPSQL
if [ -x "$exe/DRANVEL.Exe" ]; then
  program=("$exe/DRANVEL.Exe")
else
  program=("$exe/PELKORA.exe" QEL)
fi

run_program() {
  if [ -n "${RFID_DEMO_SECONDS:-}" ]; then
    "${program[@]}" &
    local pid=$!
    sleep "$RFID_DEMO_SECONDS"
    xwininfo -root -children | grep '"' || true
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || true
  else
    "${program[@]}"
    # The launcher ends once it has started PELKORA; the demo lasts as long as
    # PELKORA does.
    while pgrep -f -- "$exe/PELKORA.exe" >/dev/null; do sleep 1; done
  fi
}
export RFID_DEMO_SECONDS

echo "starting ${program[*]}"
if [ -n "${DISPLAY:-}" ]; then
  run_program
else
  echo "no X display: running under xvfb-run"
  program_text="$(printf '%q ' "${program[@]}")"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "exe=$(printf '%q' "$exe"); program=($program_text); $(declare -f run_program); run_program"
fi
