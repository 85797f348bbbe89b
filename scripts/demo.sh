#!/usr/bin/env bash
# The demo: installs, builds, starts the database and the simulated printer and
# opens the launcher. The programs are still being built; until then this only
# builds the project.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
echo "The programs are not built yet: nothing to start."
