#!/usr/bin/env bash
# The window mode outlives the game: start (fullscreen), F11 to a window,
# quit through the close button's question during the logos, start again and
# find the window where it was, inside the screen. Runs the real executable
# in a private X server with a scratch configuration folder.
#
#   window_settings.sh GAME
#
# Exits 0 when the second start opened windowed at the first run's place.
set -euo pipefail

game="$(realpath "$1")"
width=1280
height=720
here="$(dirname "${BASH_SOURCE[0]}")"

script_name=window_settings
# shellcheck source=session.sh
source "$here/session.sh"

start_display "$width" "$height"
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/mirewick/settings.json"

# x y width height of the game's window, as the X server has it.
geometry() {
  local window
  window="$(xdotool search --name Mirewick | head -n 1)"
  xdotool getwindowgeometry --shell "$window" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}'
}

# First run: fullscreen, then F11.
start_game "$game"
await_line "Graphics System: fullscreen" >/dev/null
await_line "scene 13 loaded" >/dev/null
[ ! -e "$settings" ] || fail "a settings file before any change"
xdotool key F11
placed="$(await_line "Graphics System: windowed at")"
echo "window_settings: first run: $placed"
read -r x y w h < <(geometry)
echo "window_settings: window at $x $y, $w x $h"
[ "$w" -lt "$width" ] && [ "$h" -lt "$height" ] || fail "the window is as large as the screen"
grep -q '"fullscreen": false' "$settings" || fail "the settings file does not say windowed"

# Quit through the close button's question, still during the logos: Yes is
# the answer, not a skip of the intro. Answered with the key on the focused
# Yes: this run is about the window, and a click waits on the pointer's hover,
# which a loaded machine delays past any fixed pause.
/usr/bin/python3 "$here/close_window.py" "$(xdotool search --name Mirewick | head -n 1)"
await_line "page 3 shown" >/dev/null
xdotool key Return
await_exit
echo "window_settings: the first run quit from the logos' question"

# Second run: windowed from the start, at the same place.
start_game "$game"
again="$(await_line "Graphics System: windowed at")"
echo "window_settings: second run: $again"
grep -q "Graphics System: fullscreen" "$log" && fail "the second run went fullscreen"
[ "${again#*Graphics System: }" = "${placed#*Graphics System: }" ] || fail "not at the first run's place"
await_line "scene 13 loaded" >/dev/null
sleep 0.5
read -r x2 y2 w2 h2 < <(geometry)
echo "window_settings: window at $x2 $y2, $w2 x $h2"
[ "$x2 $y2 $w2 $h2" = "$x $y $w $h" ] || fail "the window moved between runs"
[ "$x2" -ge 0 ] && [ "$y2" -ge 0 ] && [ $((x2 + w2)) -le "$width" ] && [ $((y2 + h2)) -le "$height" ] ||
  fail "the window is not inside the screen"
kill -TERM "$game_pid"
await_exit
echo "window_settings: the second start opened windowed, inside the screen, where the first run left it"
