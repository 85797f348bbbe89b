#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages. Safe to run again:
# apt-get skips what is there, and the i386 architecture is added only once.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# 32-bit Wine runs the i686 build of the COM control.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

$SUDO apt-get update -qq

packages=(
  # build
  cmake ninja-build g++ pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Qt 6 programs
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libgl-dev fonts-nanum
  # spreadsheets
  libxlsxwriter-dev libzip-dev libpugixml-dev libfreexl-dev
  # database for tests and the demo
  postgresql-15 postgresql-15-orafce postgresql-client-15
  # capability for the ICMP ping of PELKORA.exe; a silent address for its test
  libcap2-bin iproute2
  # process tools the demo uses
  procps
  # windows and screenshots without a screen
  xvfb xauth x11-utils
  # locale for Wine's Korean code page
  locales
  # the COM control: MinGW cross compilers, IDL compiler, Wine
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  libwine-dev wine wine64 wine32:i386
)
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}"

# Wine reads the Korean code page from the locale.
if ! locale -a 2>/dev/null | grep -qi '^ko_KR.utf8$'; then
  $SUDO sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
