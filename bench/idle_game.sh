#!/bin/bash
# Measures the idle game from outside: the CPU time it takes over a span of
# seconds, then the spacing of its buffer swaps (each swap is one MIT-SHM
# PutImage request on the X connection, seen with strace).
# Usage: bench/idle_game.sh <mirewick binary> [seconds]; needs a display
# (run under xvfb-run -a -s "-screen 0 1280x720x24").
set -eu
game=$1
span=${2:-10}
ticks=$(getconf CLK_TCK)
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

"$game" > /dev/null 2>&1 &
pid=$!
sleep 2 # past start-up

cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep "$span"
after=$(cpu_ticks)
echo "cpu: $(awk -v t=$((after - before)) -v hz="$ticks" -v s="$span" \
    'BEGIN { printf "%.2f s in %d s (%.1f %% of a core)", t / hz, s, t / hz / s * 100 }')"

strace -tt -e trace=writev -p "$pid" -o "$trace" 2> /dev/null &
tracer=$!
sleep "$span"
kill "$tracer"
wait "$tracer" 2> /dev/null || true
kill -INT "$pid"
wait "$pid" || true

# ShmPutImage: major opcode 130 ("\202"), minor 3.
grep -F 'writev(3, [{iov_base="\202\3' "$trace" | awk '
    { split($1, t, ":"); now = t[1] * 3600 + t[2] * 60 + t[3]
      if (n > 0) { d = (now - last) * 1000; gaps[n] = d; sum += d; if (d >= 15.667 && d <= 17.667) ok++ }
      last = now; n++ }
    END {
      m = n - 1
      if (m < 1) { print "swaps: none seen"; exit 1 }
      printf "swaps: %d in %.3f s, %.2f Hz; interval mean %.3f ms; within 1 ms of 16.667 ms: %d of %d (%.1f %%)\n",
             n, sum / 1000, m / (sum / 1000), sum / m, ok, m, ok / m * 100 }'
