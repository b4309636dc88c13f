#!/bin/bash
# Runs bench/frame_cost's modes in turn, alternating, every program pinned to
# the same CPUs with the same rasteriser thread count, and prints each mode's
# medians and the game's cost as a multiple of the minimal frame.
# Usage: bench/frame_cost.sh <build dir> [rounds] [seconds per mode]
# Needs a display: run under xvfb-run -a -s "-screen 0 1280x720x24".
# CPUS (default 0-2) and LP_NUM_THREADS (default 3) choose the pinning.
set -eu
bin=$(realpath "$1")/bin
rounds=${2:-3}
span=${3:-10}
cpus=${CPUS:-0-2}
export LP_NUM_THREADS=${LP_NUM_THREADS:-3}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
results=$(mktemp)
trap 'rm -f "$results"' EXIT

cd "$bin"
echo "pinned to CPUs $cpus, LP_NUM_THREADS=$LP_NUM_THREADS, $rounds rounds of $span s"
for round in $(seq "$rounds"); do
    echo "round $round: load $(uptime | sed 's/.*load average: //')"
    for mode in minimal menu level death scenes; do
        line=$(taskset -c "$cpus" ./frame_cost "$mode" "$span" 2> /dev/null | grep '^mode=' || true)
        if [ -z "$line" ]; then
            echo "  $mode: no result" >&2
            continue
        fi
        echo "  $line"
        echo "$line" >> "$results"
    done
done
echo "load at the end: $(uptime | sed 's/.*load average: //')"

# Medians over the rounds, and the ratios to the minimal frame.
awk '
    function median(list, n,   i, j, t, a) {
        n = split(list, a, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    {
        split($1, m, "="); mode = m[2]
        for (i = 2; i <= NF; i++) { split($i, kv, "="); values[mode, kv[1]] = values[mode, kv[1]] " " kv[2]; seen[mode, kv[1]] = 1 }
    }
    END {
        minimal = median(values["minimal", "process_core"])
        printf "\nmedians:\n"
        split("minimal menu level death", modes, " ")
        for (k = 1; k <= 4; k++) {
            mode = modes[k]
            if (!seen[mode, "process_core"]) continue
            core = median(values[mode, "process_core"])
            printf "  %-8s process %.1f %% of a core (%.2fx the minimal frame), main thread %.3f ms a frame, frames %.3f ms median, %.1f ms max, %d over 17.7 ms, %.1f %% within 1 ms of the beat\n",
                   mode, core * 100, (minimal > 0 ? core / minimal : 0), median(values[mode, "main_ms"]),
                   median(values[mode, "median_ms"]), median(values[mode, "max_ms"]), median(values[mode, "late"]),
                   median(values[mode, "on_beat"])
        }
        if (seen["scenes", "click_to_level_ms"])
            printf "  scenes   intro -> menu longest frame %.1f ms; Yes -> level longest frame %.1f ms, %d frames over 17.7 ms, click to first level frame %.1f ms\n",
                   median(values["scenes", "intro_to_menu_max_ms"]), median(values["scenes", "yes_to_level_max_ms"]),
                   median(values["scenes", "yes_to_level_over_17ms"]), median(values["scenes", "click_to_level_ms"])
    }' "$results"
