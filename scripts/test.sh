#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
source scripts/runtime-dir.sh

bash scripts/install-deps.sh

# PELKORA, DRANVEL, the printer core and the simulated printer.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

# The database that the data-module, window and run tests work against.
if [ -f db/setup.sh ]; then
  bash db/setup.sh
fi

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Kelvatrix: cross-built with MinGW and tested under Wine.
if [ -f Kelvatrix/scripts/build-and-test.sh ]; then
  bash Kelvatrix/scripts/build-and-test.sh
fi
