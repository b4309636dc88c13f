#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), checks the layout with
# clang-format, runs clang-tidy on the whole tree and the whole test suite. TOVEL_JOBS caps the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh

jobs="${TOVEL_JOBS:-$(nproc)}"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVEL_SANITIZE=ON -DTOVEL_WERROR=ON
cmake --build build-sanitize -j "$jobs"

# Layout: every C++ file as .clang-format lays it out.
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror
echo "clang-format: the tree is laid out"

# Lint: the checks of .clang-tidy, every finding fails the run.
bash tools/clang-tidy.sh build-sanitize "$jobs"

# Fuzz smoke stage, before the suite so that CTest's summary closes the run:
# each reader's libFuzzer target (clang) runs its seed corpus plus a short
# fixed number of mutations. `bash tools/fuzz.sh` runs them for 10 minutes each.
if [ "${TOVEL_SKIP_FUZZ:-0}" != 1 ]; then
  bash tools/fuzz.sh --smoke
fi

# No sound card on build machines: OpenAL gets its silent driver. Mesa keeps
# a few allocations for the life of the process; those are suppressed by name.
# The leak checker also walks the dynamic TLS blocks of libraries loaded at
# run time (the GL driver); its record of them can hold a stale range, and
# reading it crashed the checker at exit in some builds. Nothing of ours
# lives in TLS, so it is left out.
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

ctest_command=(ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 300)
if [ -z "${DISPLAY:-}" ]; then
  # A random starting display keeps parallel runs on one machine apart.
  xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1280x720x24" "${ctest_command[@]}"
else
  "${ctest_command[@]}"
fi
