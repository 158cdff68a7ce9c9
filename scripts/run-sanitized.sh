#!/usr/bin/env bash
# Builds the tests that need neither a display nor a sound server with the
# address and undefined-behaviour sanitizers, in a second build folder
# (build-sanitize/), and runs them. With clang installed the same folder also
# builds the libFuzzer targets of fuzz/ and runs each on its seed corpus.
# Environment: VANTORO_FUZZ_SECONDS (default 20) per fuzz target, 0 to skip them.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
ROOT=$PWD
BUILD=${VANTORO_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}
FUZZ_SECONDS=${VANTORO_FUZZ_SECONDS:-20}

# clang and its sanitizer and fuzzer runtimes, ccache, and the libraries.
bash scripts/install-deps.sh --test

fuzz=OFF
config=()
if command -v clang++ >/dev/null 2>&1; then
  fuzz=ON
  config+=(-DCMAKE_CXX_COMPILER=clang++)
fi
# Leaks inside the system's libraries (fonts, Qt's plugin loading) are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B "$BUILD" "${config[@]}" -DVANTORO_WERROR=ON -DVANTORO_SANITIZE=ON \
  -DVANTORO_BUILD_FUZZ=$fuzz -DVANTORO_BUILD_BENCH=OFF >/dev/null

# Only the headless tests: every test is a target of its own name.
labels='window|sound|install'
mapfile -t tests < <(ctest --test-dir "$BUILD" -N -LE "$labels" | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build "$BUILD" -j"$(nproc)" --target "${tests[@]}"
ctest --test-dir "$BUILD" -LE "$labels" --output-on-failure --timeout 600 "$@"

if [ "$fuzz" = ON ] && [ "$FUZZ_SECONDS" != 0 ]; then
  cmake --build "$BUILD" -j"$(nproc)" --target vantoro_fuzzers
  # The settings targets write a file per input: keep that in memory.
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  for target in "$BUILD"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    # New inputs go to a scratch copy; the committed seeds stay as they are.
    corpus=$(mktemp -d "/tmp/vantoro-$name-XXXXXX")
    cp "$ROOT/fuzz/corpus/$name/"* "$corpus/"
    echo "== $name: ${FUZZ_SECONDS}s"
    (cd "$corpus" && "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 "$corpus" 2>&1 | tail -12) || { echo "$name found a failing input (see above)"; exit 1; }
    rm -rf "$corpus"
  done
fi
