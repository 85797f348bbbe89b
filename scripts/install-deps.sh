#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages. Safe to run
# again, and quick then: when every package is there it changes nothing and
# asks no package server (no apt-get update).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
say() { echo "install-deps.sh: $*"; }

packages=(
  # build
  cmake ninja-build g++ pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Qt 6 programs; the keyboard library that Qt's CMake files look for
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql libgl-dev libxkbcommon-dev fonts-nanum
  # Qt's own dialogs and buttons in Korean (qtbase_ko)
  qt6-translations-l10n
  # the PostgreSQL stand-in's statement check
  libpq-dev
  # spreadsheets
  libxlsxwriter-dev libzip-dev libpugixml-dev libfreexl-dev
  # database for tests and the demo
  postgresql-15 postgresql-15-orafce postgresql-client-15
  # capability for the ICMP ping of PELKORA.exe; a silent address for its test
  libcap2-bin iproute2
  # process tools the demo uses
  procps
  # windows and screenshots without a screen; a window manager for title bars
  xvfb xauth x11-utils openbox
  # locale for Wine's Korean code page
  locales
  # the COM control: MinGW cross compilers, IDL compiler, Wine (wine32 runs
  # the i686 suite where the kernel runs 32-bit programs)
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  libwine-dev wine wine64 wine32:i386
)

# One look at dpkg's database: "name:arch" of every installed package asked
# for; a name without an architecture means the machine's own or "all".
native="$(dpkg --print-architecture)"
declare -A present=()
while read -r name status; do
  [ "$status" = ii ] && present["$name"]=1
done < <(dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  if [[ "$package" == *:* ]]; then
    [ -n "${present[$package]:-}" ] || missing+=("$package")
  else
    [ -n "${present[$package:$native]:-}${present[$package:all]:-}" ] || missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  say "${#missing[@]} of ${#packages[@]} packages missing: ${missing[*]}"
  say "installing them from Debian's package servers (a first install sets up a few hundred packages and takes several minutes)"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    say "adding the i386 architecture for 32-bit Wine"
    $SUDO dpkg --add-architecture i386
  fi
  say "updating the package lists"
  $SUDO apt-get update -q
  say "installing"
  $SUDO apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "${missing[@]}"
  say "packages installed"
fi

# Wine reads the Korean code page from the locale.
if ! locale -a 2>/dev/null | grep -qi '^ko_KR.utf8$'; then
  say "generating the locale ko_KR.UTF-8"
  $SUDO sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
