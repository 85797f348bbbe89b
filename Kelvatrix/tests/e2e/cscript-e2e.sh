#!/usr/bin/env bash
# The control as a host application meets it: registered by regsvr32, created
# by its ProgID in a script host of the OCX's own architecture, driven against
# the simulated printer (tests/with-printer.sh starts it), and unregistered.
#
#   cscript-e2e.sh <x86_64|i686> <Kelvatrix.OCX> <KelvatrixE2E.js>
#
# Prints "KELVATRIX E2E PASS" at the end only when everything held.
set -euo pipefail
arch="${1:?arch}"
ocx="$(realpath "${2:?OCX}")"
script="$(realpath "${3:?script}")"
source "$(dirname "$0")/../../scripts/wine-env.sh"

# Each host through the loader of its architecture, from the system folder of
# the suite's prefix: each suite has a prefix of its own architecture
# (scripts/wine-session.sh), whose programs are all in system32; the 32-bit
# prefix of the i686 suite has no syswow64.
loader="$(wine_loader "$arch")"
system='C:\windows\system32'
windows_path() { echo "Z:$(tr / '\\' <<<"$1")"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# No settings files: the control runs on its built-in defaults.
rm -rf "$WINEPREFIX/drive_c/DODIRO/SET"

"$loader" "$system\\regsvr32.exe" /s "$(windows_path "$ocx")" || fail "regsvr32 returned $?"
# A failed run leaves no registration behind for the other tests of the prefix.
trap '"$loader" "$system\\regsvr32.exe" /u /s "$(windows_path "$ocx")" || true' EXIT
output="$("$loader" "$system\\cscript.exe" //nologo "$(windows_path "$script")" \
  "${KELVATRIX_TEST_PRINTER_TCP%%:*}" "${KELVATRIX_TEST_PRINTER_TCP##*:}" | tr -d '\r')"
echo "$output"
grep -qx "E2E SCRIPT OK" <<<"$output" || fail "the script did not finish its checks"
"$loader" "$system\\regsvr32.exe" /u /s "$(windows_path "$ocx")" || fail "regsvr32 /u returned $?"
trap - EXIT

# What the printer received, request by request.
record="$(tr '\\' / <<<"${KELVATRIX_TEST_PRINTER_RECORD#Z:}")"
# The printer records a raw command's request after a quiet gap: wait for it.
for _ in $(seq 1 100); do
  kinds="$(awk '$4 == "request" { printf "%s ", $5 }' "$record")"
  [ "$kinds" = "status print print status command " ] && break
  sleep 0.05
done
[ "$kinds" = "status print print status command " ] || fail "requests were: $kinds"
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }
print_a="$(awk '$4 == "request" && $5 == "print" { print $6 }' "$record" | sed -n 1p)"
print_e="$(awk '$4 == "request" && $5 == "print" { print $6 }' "$record" | sed -n 2p)"
rfid="$(hex '{XB01;0000,0000,r,T24,G2,L00,B01,U2=300005410D0123456789ABCDEF0123456789|}{XB02;0000,0000,r,T24,G2,L00,B03|}{RB02;USER01|}')"
for job in "$print_a" "$print_e"; do
  [[ "$job" == *"$rfid"* ]] || fail "a print job lacks the RFID write commands"
  # The article name in the system code page, kept by the two-byte font conversion.
  [[ "$job" == *B3EBC6AEBACF* ]] || fail "a print job lacks the article name's bytes"
  [[ "$job" == *"$(hex '{XS;I,0001,0002C3101|}')" ]] || fail "a print job does not end with its issue command"
done
# Each print returned the length in bytes of what it sent.
[ "$(grep -x 'printA [0-9]*' <<<"$output")" = "printA $(( ${#print_a} / 2 ))" ] || fail "PrintDataTagA's length"
[ "$(grep -x 'printE [0-9]*' <<<"$output")" = "printE $(( ${#print_e} / 2 ))" ] || fail "PrintDataTagE's length"
echo "KELVATRIX E2E PASS"
