#!/usr/bin/env bash
# Stands in for Wine's 32-bit loader on a machine that runs no 32-bit program,
# so that the paths of the programs that the i686 suite starts are checked
# against the prefix it makes (tests/i686-paths.sh).
#
#   wine32-stand-in.sh <program> [arguments...]
#   WINEPREFIX: the prefix; KELVATRIX_STAND_IN_LOG: where each start is noted
#
# - wineboot lays the prefix out as Wine does for WINEARCH=win32: each program
#   that Wine ships, as a 32-bit program in C:\windows\system32, and no
#   C:\windows\syswow64 (that is the 32-bit half of a 64-bit prefix).
# - Any other program is looked up as Wine looks it up: a Windows path on its
#   drive (C: the prefix's drive_c, Z: the root), a bare name in system32 with
#   or without ".exe", a Unix path as it is; letter case does not matter in
#   the prefix. A program that is not there fails, as under Wine.
# - A program that is there does nothing and ends with status 0, except a
#   script host (cscript.exe), which creates the files that its script's
#   CreateTextFile calls name: the session's keep-alive announces itself so.
#
# Each start adds one line to the log: "found <program> -> <file>" or
# "missing <program>".
set -uo pipefail
prefix="${WINEPREFIX:?wine32-stand-in.sh: WINEPREFIX is not set}"
log="${KELVATRIX_STAND_IN_LOG:?wine32-stand-in.sh: KELVATRIX_STAND_IN_LOG is not set}"
program="${1:?usage: wine32-stand-in.sh <program> [arguments...]}"
shift
system="$prefix/drive_c/windows/system32"
wine_programs=/usr/lib/i386-linux-gnu/wine/i386-windows

# The smallest file that reads as a 32-bit Windows program (machine 014c).
write_i686_program() {
  printf 'MZ' >"$1"
  head -c 58 /dev/zero >>"$1"
  printf '\100\000\000\000PE\000\000\114\001' >>"$1"
}

make_prefix() {
  if [ "${WINEARCH:-}" != win32 ]; then
    echo "wine32-stand-in.sh: only 32-bit prefixes (WINEARCH=win32) are made here" >&2
    return 1
  fi
  mkdir -p "$system" "$prefix/drive_c/windows/temp" || return 1
  local shipped name
  shopt -s nullglob
  shipped=("$wine_programs"/*.exe)
  if [ "${#shipped[@]}" -eq 0 ]; then
    echo "wine32-stand-in.sh: no 32-bit programs of Wine in $wine_programs (install wine32:i386)" >&2
    return 1
  fi
  for name in "${shipped[@]}"; do
    write_i686_program "$system/$(basename "$name")"
  done
}

# The entry of a folder whose name matches, letter case aside; fails when none.
entry_in() {
  local folder="$1" name="$2" entry base
  for entry in "$folder"/* "$folder"/.[!.]*; do
    base="${entry##*/}"
    if [ -e "$entry" ] && [ "${base,,}" = "${name,,}" ]; then
      echo "$entry"
      return 0
    fi
  done
  return 1
}

# The file that Wine would start for a program text; fails when there is none.
resolve() {
  local text="$1" folder part
  local -a parts
  case "$text" in
    /*) [ -f "$text" ] && echo "$text" ;;
    [A-Za-z]:\\*)
      case "${text:0:1}" in
        [Cc]) folder="$prefix/drive_c" ;;
        [Zz]) folder="" ;;
        *) return 1 ;;
      esac
      IFS='\' read -r -a parts <<<"${text:3}"
      for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        folder="$(entry_in "$folder" "$part")" || return 1
      done
      [ -f "$folder" ] && echo "$folder"
      ;;
    *\\* | */*) return 1 ;;
    *) entry_in "$system" "$text" || entry_in "$system" "$text.exe" ;;
  esac
}

# Creates the files that a script's CreateTextFile("...") calls name.
run_script_host() {
  local argument script made
  for argument in "$@"; do
    case "$argument" in //*) continue ;; esac
    script="$(resolve "$argument")" || continue
    grep -o 'CreateTextFile("[^"]*")' "$script" | sed 's/^CreateTextFile("\(.*\)")$/\1/' |
      sed 's/\\\\/\\/g' | while read -r made; do
        case "$made" in
          [Cc]:\\*) made="$prefix/drive_c/$(tr '\\' / <<<"${made:3}")" ;;
          *) continue ;;
        esac
        : >"$made"
      done
    return 0
  done
}

if [ "${program,,}" = wineboot ]; then
  echo "found $program -> (makes the prefix)" >>"$log"
  make_prefix
  exit
fi
if ! file="$(resolve "$program")"; then
  echo "missing $program" >>"$log"
  echo "wine32-stand-in.sh: $program is not in the 32-bit prefix $prefix" >&2
  exit 53
fi
echo "found $program -> $file" >>"$log"
if [ "$(basename "${file,,}")" = cscript.exe ]; then
  run_script_host "$@"
fi
exit 0
