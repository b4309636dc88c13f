#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVEL_BUILD_TESTS=OFF -DTOVEL_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  # No screen attached (a server or CI machine): run in a virtual one.
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
  exec xvfb-run -a -s "-screen 0 1280x720x24" build/bin/mirewick
fi
exec build/bin/mirewick
