#!/bin/bash
# Measures the idle game from outside: the CPU time it takes over a span of
# seconds, then the spacing of its buffer swaps (each swap is one MIT-SHM
# PutImage request on the X connection, seen with strace).
# Usage: bench/idle_game.sh <mirewick binary> [seconds] [intro|menu]
# "menu" presses Space to leave the intro first. Needs a display (run under
# xvfb-run -a -s "-screen 0 1280x720x24") and xdotool for "menu".
#
# strace starts the game with a seccomp filter, so only writev stops it:
# attaching to a running game stops it at every system call of the traced
# thread (the rasteriser's wake-ups included) and spoils the very spacing
# being measured.
set -eu
game=$(realpath "$1")
span=${2:-10}
scene=${3:-intro}
ticks=$(getconf CLK_TCK)
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} strace --seccomp-bpf -f -tt -e trace=writev -o "$trace" \
    "$game" > /dev/null 2>&1 &
tracer=$!
sleep 2 # past start-up
# The game is the tracer's own child: a search by name could find another
# program's game on a shared machine.
pid=$(pgrep -P "$tracer")
if [ -z "$pid" ] || [ "$(wc -w <<< "$pid")" -ne 1 ]; then
    echo "idle_game.sh: no single child of strace ($tracer) found" >&2
    kill "$tracer" 2> /dev/null || true
    exit 1
fi
if [ "$scene" = menu ]; then
    xdotool key space
    sleep 3
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
clock() { date +%H:%M:%S.%N; }
start=$(clock)
before=$(cpu_ticks)
sleep "$span"
after=$(cpu_ticks)
end=$(clock)
kill -INT "$pid"
wait "$tracer" || true
echo "cpu: $(awk -v t=$((after - before)) -v hz="$ticks" -v s="$span" \
    'BEGIN { printf "%.2f s in %d s (%.1f %% of a core)", t / hz, s, t / hz / s * 100 }')"

# ShmPutImage: major opcode 130 ("\202"), minor 3; lines start with the thread id.
grep -F 'writev(3, [{iov_base="\202\3' "$trace" | awk -v from="$start" -v to="$end" '
    function seconds(stamp, t) { split(stamp, t, ":"); return t[1] * 3600 + t[2] * 60 + t[3] }
    BEGIN { first = seconds(from); last_allowed = seconds(to) }
    { now = seconds($2); if (now < first || now > last_allowed) next
      if (n > 0) { d = (now - last) * 1000; sum += d; if (d >= 15.667 && d <= 17.667) ok++ }
      last = now; n++ }
    END {
      m = n - 1
      if (m < 1) { print "swaps: none seen"; exit 1 }
      printf "swaps: %d in %.3f s, %.2f Hz; interval mean %.3f ms; within 1 ms of 16.667 ms: %d of %d (%.1f %%)\n",
             n, sum / 1000, m / (sum / 1000), sum / m, ok, m, ok / m * 100 }'
