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

script_name=drive_game
# shellcheck source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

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

start_display "$width" "$height"

# Settings of its own: none of the player's, and none left behind.
export XDG_CONFIG_HOME="$work/config"
start_game "$game"

await() {
  await_line "$@" >/dev/null
  echo "drive_game: seen '$1'"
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

await_exit
echo "drive_game: the whole flow ran and the game quit with status 0"
