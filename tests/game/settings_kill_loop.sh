#!/usr/bin/env bash
# Kills the real game with SIGKILL at random moments while it rewrites its
# settings (Ctrl+M and F11 pressed as fast as X takes them), then checks
# that the settings file always parses, holds sound values, reads back at the
# next start without a single complaint, and that no temporary file stays.
#
#   settings_kill_loop.sh GAME [ROUNDS]     (200 rounds unless told)
#
# Prints one line per round and a summary; exits 0 when every round held.
set -euo pipefail

game="$(realpath "$1")"
rounds="${2:-200}"
here="$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
presser=""
cleanup() {
  [ -n "$presser" ] && kill "$presser" 2>/dev/null || true
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of its own: a rebuild during the loop must not change the game under it.
cp "$game" "$work/mirewick"
ln -s "$(dirname "$game")/Assets" "$work/Assets"
game="$work/mirewick"

Xvfb -displayfd 5 -screen 0 1280x720x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
folder="$XDG_CONFIG_HOME/mirewick"
settings="$folder/settings.json"

check() {
  /usr/bin/python3 - "$settings" <<'PY'
import json, sys
try:
    data = json.load(open(sys.argv[1]))
except FileNotFoundError:
    print("no file yet"); sys.exit(0)
except Exception as error:
    print("BROKEN:", error); sys.exit(1)
steps = {"mute", "low", "medium", "high"}
audio, window = data["audio"], data["window"]
ok = all(audio[g]["volume"] in steps and isinstance(audio[g]["muted"], bool) for g in ("music", "effects", "narration"))
ok = ok and isinstance(audio["allMuted"], bool) and isinstance(window["fullscreen"], bool)
print(("fullscreen" if window["fullscreen"] else "windowed") + ", music " + ("muted" if audio["music"]["muted"] else "on"))
sys.exit(0 if ok else 1)
PY
}

broken=0
ended=0
complaints=0
leftovers=0
for round in $(seq "$rounds"); do
  log="$work/round.log"
  ALSOFT_DRIVERS=null "$game" >"$log" 2>&1 &
  game_pid=$!
  for _ in $(seq 100); do grep -q "scene 13 loaded" "$log" 2>/dev/null && break; sleep 0.05; done
  # What the last round left must read back cleanly.
  if grep -q "Settings:" "$log"; then
    complaints=$((complaints + 1))
    grep "Settings:" "$log"
  fi
  life="$(/usr/bin/python3 -c 'import random; print(round(random.uniform(0.05, 1.5), 3))')"
  ( while kill -0 "$game_pid" 2>/dev/null; do xdotool key ctrl+m F11 ctrl+b 2>/dev/null || true; done ) &
  presser=$!
  sleep "$life"
  if ! kill -KILL "$game_pid" 2>/dev/null; then
    ended=$((ended + 1))
    echo "round $round: the game had ended by itself; its last lines:"
    tail -n 15 "$log"
  fi
  kill "$presser" 2>/dev/null || true
  wait "$presser" 2>/dev/null || true
  presser=""
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  if ! state="$(check)"; then
    broken=$((broken + 1))
  fi
  temporaries="$(find "$folder" -name '.settings.json.*' 2>/dev/null | wc -l)"
  echo "round $round: killed after ${life} s: $state; temporaries left: $temporaries"
  # The next start sweeps a temporary a kill left; more than one means none were swept.
  [ "$temporaries" -le 1 ] || leftovers=$((leftovers + 1))
done
echo "settings_kill_loop: $rounds kills, $broken broken files, $complaints complaints at the next start," \
     "$leftovers rounds with stale temporaries, $ended games that ended before the kill"
[ "$broken" -eq 0 ] && [ "$complaints" -eq 0 ] && [ "$leftovers" -eq 0 ] && [ "$ended" -eq 0 ]
