#!/usr/bin/env bash
# How scripts/run-suites.sh deals with the i686 suite, on two small ctest trees
# of its own (build-x86_64, build-i686) whose tests only mark that they ran:
#
# - KELVATRIX_I686=off, as on a machine that runs no 32-bit programs: the skip
#   line comes last, nothing of the i686 suite is tried (no probe, no prefix,
#   none of its tests) and the x86_64 suite alone decides the status.
# - As this machine is: where a 32-bit program runs, the i686 suite runs in a
#   32-bit prefix that the 32-bit loader made (its system folder holds 32-bit
#   programs, it has no 32-bit half of a 64-bit prefix to lack); where none
#   runs, the skip line says why and the i686 suite does not run.
#
#   i686-suite.sh <scripts folder> <work folder>
set -euo pipefail
scripts="${1:?usage: i686-suite.sh <scripts folder> <work folder>}"
work="${2:?usage: i686-suite.sh <scripts folder> <work folder>}"
source "$scripts/wine-env.sh"
rm -rf "$work"
mkdir -p "$work/build-x86_64" "$work/build-i686" "$work/wine"
# A prefix for the x86_64 suite is not needed: its test starts no Windows program.
echo "add_test(i686_suite \"$(command -v touch)\" \"$work/i686-suite-ran\")" >"$work/build-i686/CTestTestfile.cmake"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run-suites.sh with the x86_64 suite passing or failing; sets output, status.
run() {
  echo "add_test(x86_64_suite \"$(command -v "$1")\")" >"$work/build-x86_64/CTestTestfile.cmake"
  rm -rf "$work/i686-suite-ran" "$work/wine"
  mkdir -p "$work/wine"
  status=0
  output="$(bash "$scripts/run-suites.sh" "$work" "$work/wine" 2>&1)" || status=$?
}

forced="Kelvatrix: i686 suite skipped: KELVATRIX_I686=off; unset it to run the suite"
for x86_64 in true false; do
  KELVATRIX_I686=off run "$x86_64"
  want=0
  [ "$x86_64" = true ] || want=1
  [ "$status" = "$want" ] || fail "forced skip, x86_64 suite $x86_64: status $status, want $want"
  grep -q "x86_64_suite" <<<"$output" || fail "forced skip: the x86_64 suite did not run"
  [ "$(tail -n1 <<<"$output")" = "$forced" ] || fail "forced skip: the last line is not the skip line"
  [ ! -e "$work/i686-suite-ran" ] || fail "forced skip: the i686 suite ran"
  [ ! -e "$work/wine/prefix-i686" ] || fail "forced skip: an i686 prefix was made"
  [ ! -e "$work/wine/i686-probe.exe" ] || fail "forced skip: the 32-bit probe was built"
done

KELVATRIX_I686=auto run true
if [ -e "$work/i686-suite-ran" ]; then
  [ "$status" = 0 ] || fail "i686 suite ran: status $status"
  system="$work/wine/prefix-i686/drive_c/windows/system32"
  machine="$(pe_machine "$system/regsvr32.exe")"
  [ "$machine" = 014c ] || fail "the i686 prefix's regsvr32.exe is not a 32-bit program ($machine)"
  [ ! -e "$work/wine/prefix-i686/drive_c/windows/syswow64" ] || fail "the i686 prefix is a 64-bit one"
  echo "this machine runs the i686 suite, in a 32-bit prefix of its own"
else
  [ "$status" = 0 ] || fail "i686 suite skipped: status $status"
  grep -q '^Kelvatrix: i686 suite skipped: ' <<<"$(tail -n1 <<<"$output")" ||
    fail "the i686 suite neither ran nor was reported skipped"
  echo "this machine skips the i686 suite: $(tail -n1 <<<"$output")"
fi
[ ! -e "$work/wine/prefix-i686.session/keepalive.pid" ] || fail "the i686 session was not ended"

if [ "$failures" -gt 0 ]; then
  echo "--- last output of run-suites.sh:"
  echo "$output"
  exit 1
fi
echo "i686 suite handling OK"
