# Sourced by the scripted runs of the real game. Gives them a scratch folder
# removed at exit together with the game and X server they started, a
# private X server, failing with the game's last words, and waiting for the
# game's trace lines. The sourcing script sets `script_name` first.
#
#   start_display WIDTH HEIGHT    a private Xvfb; exports DISPLAY
#   start_game GAME               runs it in the background, output in $log
#   await_line PATTERN [SECONDS]  the next line matching, after the last one awaited
#   await_exit                    the game quits by itself with status 0

work="$(mktemp -d)"
log="$work/game.log"
xvfb_pid=""
game_pid=""
seen=0

session_cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap session_cleanup EXIT

fail() {
  echo "$script_name: $*" >&2
  if grep -q -m1 'ERROR: AddressSanitizer\|runtime error' "$log" 2>/dev/null; then
    echo "--- the sanitizer's report ---" >&2
    grep -v '^~' "$log" | grep -A 40 -m1 'ERROR: AddressSanitizer\|runtime error' >&2
  else
    echo "--- last lines of the game's output ---" >&2
    tail -n 40 "$log" >&2 || true
  fi
  exit 1
}

# Our own display: other tests' windows on a shared one would take the focus.
start_display() {
  Xvfb -displayfd 5 -screen 0 "$1x$2x24" -nolisten tcp 5>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

start_game() {
  : >"$log"
  seen=0
  ALSOFT_DRIVERS=null "$1" >"$log" 2>&1 &
  game_pid=$!
}

await_line() {
  local pattern="$1" deadline=$((SECONDS + ${2:-60}))
  while true; do
    local found
    found="$(tail -n +"$((seen + 1))" "$log" | grep -n -m1 -- "$pattern" || true)"
    if [ -n "$found" ]; then
      seen=$((seen + ${found%%:*}))
      echo "${found#*:}"
      return
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for '$pattern'"
    [ "$SECONDS" -lt "$deadline" ] || fail "no '$pattern' within ${2:-60} s"
    sleep 0.1
  done
}

await_exit() {
  local status=0
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit"
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game exited with status $status"
}
