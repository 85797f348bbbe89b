#!/usr/bin/env bash
# Lets PELKORA.exe send its ICMP echo (the printer's ping test) without root:
# the raw ICMP socket needs CAP_NET_RAW wherever the system does not allow
# datagram ICMP sockets (net.ipv4.ping_group_range). Run after every build that
# relinks the program. Usage: set-ping-capability.sh [PELKORA.exe]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/app/EXE/PELKORA.exe}"
if [ ! -f "$program" ]; then
  echo "set-ping-capability: $program not built yet; nothing to do" >&2
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO setcap cap_net_raw+ep "$program"
