#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them on their seed corpora.
#
#   tools/fuzz.sh                    every target for 10 minutes, 4 at a time
#   tools/fuzz.sh --smoke            every target for a short fixed number of runs
#   tools/fuzz.sh TARGET [SECONDS]   one target (default 600 s)
#
# Inputs the fuzzer finds are kept in build-fuzz/corpus/<target>; a crash,
# timeout or leak leaves its input in build-fuzz/crashes/<target>/ and the
# log in build-fuzz/logs/<target>.log. Copy a crash input to
# tests/data/fuzz/<target>/ once mended: the test suite then replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

build=build-fuzz
smoke_runs="${TOVEL_FUZZ_SMOKE_RUNS:-10000}"
parallel="${TOVEL_FUZZ_JOBS:-4}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVEL_FUZZ=ON \
  -DTOVEL_BUILD_TESTS=OFF -DTOVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=()
for binary in "$build"/bin/fuzz_*; do targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/fuzz/ubsan.supp"

# run_target NAME MODE(seconds|smoke) VALUE
run_target() {
  local name="$1" mode="$2" value="$3"
  local corpus="$build/corpus/$name" crashes="$build/crashes/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$crashes" "$build/logs"
  local limit=(-max_total_time="$value")
  if [ "$mode" = smoke ]; then
    # A fresh scratch corpus: the smoke run must not depend on earlier runs.
    corpus="$(mktemp -d)"
    limit=(-runs="$value")
  fi
  local dictionary=()
  [ -e "fuzz/dict/$name.dict" ] && dictionary=(-dict="fuzz/dict/$name.dict")
  local status=0
  nice "$build/bin/fuzz_$name" "${limit[@]}" "${dictionary[@]}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  [ "$mode" = smoke ] && rm -rf "$corpus"
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name: FAILED after ${runs:-?} runs (exit $status); see $log and $crashes/"
    return 1
  fi
  echo "fuzz_$name: ${runs:-?} runs, no crash, timeout or leak"
}
export -f run_target
export build

case "${1:-}" in
  --smoke)
    printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target "$1" smoke "$2"' _ {} "$smoke_runs"
    ;;
  "")
    printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target "$1" seconds 600' _ {}
    ;;
  *)
    run_target "$1" seconds "${2:-600}"
    ;;
esac
