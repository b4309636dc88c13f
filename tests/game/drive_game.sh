#!/usr/bin/env bash
# Plays the game's whole flow in a private X server with real key and mouse
# events (XTEST through xdotool), so the window callbacks run as a player's
# do, and follows it through the trace lines on the game's standard output.
#
#   drive_game.sh GAME [SCREENSHOT_FOLDER]
#
# Exits 0 when the game, started once without its data folder, stopped with
# one line, and then every step was seen and it quit by itself with status 0.
set -euo pipefail

game="$(realpath "$1")"
shots="${2:-}"
width=1280
height=720
ui="$(dirname "$game")/Assets/Data/JSON/UI"

work="$(mktemp -d)"
log="$work/game.log"
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "drive_game: $*" >&2
  if grep -q -m1 'ERROR: AddressSanitizer\|runtime error' "$log" 2>/dev/null; then
    echo "--- the sanitizer's report ---" >&2
    grep -v '^~' "$log" | grep -A 40 -m1 'ERROR: AddressSanitizer\|runtime error' >&2
  else
    echo "--- last lines of the game's output ---" >&2
    tail -n 40 "$log" >&2 || true
  fi
  exit 1
}

# Started without its data folder, the game says where it looked, in one line,
# and stops with a failure status before it opens a window.
mkdir "$work/bare"
cp "$game" "$work/bare/mirewick"
status=0
ALSOFT_DRIVERS=null "$work/bare/mirewick" >"$work/bare.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "without Assets the game exited with status $status, not 1"
[ "$(wc -l <"$work/bare.log")" -eq 1 ] || fail "without Assets the game wrote: $(cat "$work/bare.log")"
grep -qF "no \"Assets\" folder in \"$work/bare\"" "$work/bare.log" ||
  fail "without Assets the game did not name where it looked: $(cat "$work/bare.log")"
echo "drive_game: without Assets: $(cat "$work/bare.log")"

# Our own display: other tests' windows on a shared one would take the focus.
Xvfb -displayfd 5 -screen 0 "${width}x${height}x24" -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# Settings of its own: none of the player's, and none left behind.
export XDG_CONFIG_HOME="$work/config"
ALSOFT_DRIVERS=null "$game" >"$log" 2>&1 &
game_pid=$!
seen=0

# Waits for a line matching the pattern after the last one awaited.
await() {
  local pattern="$1" deadline=$((SECONDS + ${2:-60}))
  while true; do
    local found
    found="$(tail -n +"$((seen + 1))" "$log" | grep -n -m1 -- "$pattern" | cut -d: -f1 || true)"
    if [ -n "$found" ]; then
      seen=$((seen + found))
      echo "drive_game: seen '$pattern'"
      return
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for '$pattern'"
    [ "$SECONDS" -lt "$deadline" ] || fail "no '$pattern' within ${2:-60} s"
    sleep 0.1
  done
}

shot() {
  [ -n "$shots" ] || return 0
  sleep "${2:-0.5}"
  mkdir -p "$shots"
  import -window root png:- | convert - -resize 480x "$shots/$1.png"
  echo "drive_game: screenshot $1"
}

# Window pixel of a widget file's position: the menu shows 2 units from the
# bottom of the window to the top, and in the level the widgets are scaled
# with the view, so one formula serves both.
widget_pixel() {
  /usr/bin/python3 - "$ui/$1.json" "$width" "$height" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
widget = next(iter(data.values()))
w, h = int(sys.argv[2]), int(sys.argv[3])
x = w / 2 + float(widget.get("_x", 0)) * h / 2
y = h / 2 - float(widget.get("_y", 0)) * h / 2
print(round(x), round(y))
PY
}

# Moves onto the widget, lets a few frames see the hover (and takes the
# picture named second, if any), then clicks.
click() {
  read -r x y < <(widget_pixel "$1")
  xdotool mousemove "$x" "$y"
  sleep 0.4
  [ -z "${2:-}" ] || shot "$2" 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  echo "drive_game: clicked $1 at $x $y"
}

key() {
  xdotool key "$1"
  echo "drive_game: key $1"
}

await "scene 13 loaded" 60
shot 01-intro-studio 1.0
sleep 2.5
shot 02-intro-team 0.5
sleep 2.4
shot 03-intro-sound 0.5
key space
await "scene 5 loaded"
await "page 0 shown"
shot 04-main-menu 1.5

# The menus without the mouse: the focus starts on Play.
key Down
shot 04a-main-menu-focus-options 0.3
key Return
await "page 1 shown"
shot 04b-options-by-keys 0.5
key Escape
await "page 0 shown"

click ButtonPlay 05-main-menu-hover
await "page 3 shown"
shot 06-confirm-play
click ButtonYes
await "scene 11 loaded" 120
sleep 3
shot 07-level 0.5

key Escape
await "Menu System: paused"
await "page 2 shown"
shot 08-pause
click ButtonOptions
await "page 1 shown"
shot 09-options-in-level
click ButtonBack
await "page 2 shown"
click ButtonResume
await "Menu System: resumed"
sleep 1
key Escape
await "Menu System: paused"
key Escape
await "Menu System: resumed"
sleep 0.5

key Escape
await "page 2 shown"
click ButtonMainMenu
await "page 3 shown"
click ButtonYes
await "scene 5 loaded" 120
await "page 0 shown"

click ButtonOptions
await "page 1 shown"
shot 10-options
click ButtonControls
await "page 4 shown"
shot 11-controls
# Rebinding by keys: the focus starts on walking left's first key.
key Return
shot 11a-controls-waiting 0.3
key q
await "Input: WalkLeft bound to Q, Left"
shot 11b-controls-rebound 0.3
click ButtonBackControls
await "page 1 shown"
click ButtonCredits
await "page 6 shown"
shot 12-credits 2.0
click ButtonBackCredits
await "page 1 shown"
click ButtonBack
await "page 0 shown"

# The window's close button asks first; No goes back to the menu.
window="$(xdotool search --name . | head -n 1)"
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$window"
echo "drive_game: asked window $window to close"
await "page 3 shown"
click ButtonNo
await "page 0 shown"

click ButtonQuit
await "page 3 shown"
shot 13-confirm-quit
click ButtonYes

status=0
for _ in $(seq 300); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit"
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game exited with status $status"
echo "drive_game: the whole flow ran and the game quit with status 0"
