#!/usr/bin/env bash
# Runs one Windows program under Wine with the loader of its architecture;
# ctest's emulator for the cross build.
#
#   wine-run.sh <x86_64|i686> <program> [arguments...]
#
# The prefix comes from the session that wine-session.sh started, so every
# test of a run shares one prefix and one wineserver.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run.sh: WINEPREFIX is not set; run scripts/build-and-test.sh," \
       "or start a session with scripts/wine-session.sh start <prefix> and export WINEPREFIX" >&2
  exit 2
fi
loader="$(wine_loader "${1:?usage: wine-run.sh <x86_64|i686> <program> [arguments...]}")"
shift
exec "$loader" "$@"
