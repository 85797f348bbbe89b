#!/usr/bin/env bash
# Runs one Windows program under Wine; ctest's emulator for the cross build.
# The prefix comes from the session that wine-session.sh started, so every
# test of a run shares one prefix and one wineserver.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX is not set; run scripts/build-and-test.sh," \
       "or start a session with scripts/wine-session.sh start <prefix> and export WINEPREFIX" >&2
  exit 2
fi
export WINEDEBUG=-all LC_ALL=ko_KR.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
