#!/usr/bin/env bash
# Replays the level's route (tools/level_layout.json) on the real engine and
# fails when a move does not get through or leaves too little room. Builds
# the checker in build/ first. The last line sums the route up.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TOVEL_BUILD_DIR:-$root/build}"
layout="$root/tools/level_layout.json"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$build" --target level_route -j "${TOVEL_JOBS:-6}" > /dev/null

log="$(mktemp)"
out="$(mktemp)"
trap 'rm -f "$log" "$out"' EXIT
cd "$build/bin"
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x720x24" ./level_route "$layout" > "$out" 2> "$log" || status=$?
else
  ./level_route "$layout" > "$out" 2> "$log" || status=$?
fi
if [ "$status" -ne 0 ] && [ -s "$log" ]; then
  echo "level_route trace (last lines):" >&2
  tail -n 20 "$log" >&2
fi
# The summary closes the output, after any trace.
cat "$out"
exit "$status"
