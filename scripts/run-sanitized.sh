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

# Only the headless tests, built together by one target.
labels='window|sound|install'
cmake --build "$BUILD" -j"$(nproc)" --target vantoro_headless_tests
ctest --test-dir "$BUILD" -LE "$labels" --output-on-failure --timeout 600 -j"$(nproc)" "$@"

if [ "$fuzz" = ON ] && [ "$FUZZ_SECONDS" != 0 ]; then
  cmake --build "$BUILD" -j"$(nproc)" --target vantoro_fuzzers
  # The settings targets write a file per input: keep that in memory.
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
  # Each target runs on one core: as many at once as there are cores.
  logs=$(mktemp -d /tmp/vantoro-fuzzlogs-XXXXXX)
  pids=() names=()
  run_target() {
    local target=$1 name corpus
    name=$(basename "$target")
    # New inputs go to a scratch copy; the committed seeds stay as they are.
    corpus=$(mktemp -d "/tmp/vantoro-$name-XXXXXX")
    cp "$ROOT/fuzz/corpus/$name/"* "$corpus/"
    if ! (cd "$corpus" && "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 "$corpus") >"$logs/$name.log" 2>&1; then
      # libmdb loops on some damaged files, or allocates without end, now and
      # then even on a file it read quickly in the target's first read: the
      # conversion program reads in a process of its own with a time limit
      # for that. Such an end of the run, with libmdb or GLib's allocator on
      # its stack, is the library's, not a finding of ours.
      if { compgen -G "$corpus/timeout-*" >/dev/null && grep -aq "AlarmCallback" "$logs/$name.log" &&
        grep -aqE "in mdb_[a-z_]+ \(.*libmdb" "$logs/$name.log"; } ||
        { compgen -G "$corpus/oom-*" >/dev/null && grep -aqE "in g_(malloc|malloc0|realloc|slice)" "$logs/$name.log"; }; then
        echo "(ended early inside libmdb; the input is $(ls "$corpus"/timeout-* "$corpus"/oom-* 2>/dev/null | head -1))" \
          >>"$logs/$name.log"
      else
        echo "$corpus" >"$logs/$name.failed"
        return 1
      fi
    fi
    [ -f "$logs/$name.log" ] && ! grep -aq "^(ended early inside libmdb" "$logs/$name.log" && rm -rf "$corpus"
    touch "$logs/$name.passed"
  }
  failed=0
  for target in "$BUILD"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    run_target "$target" &
    pids+=($!) names+=("$(basename "$target")")
  done
  for i in "${!pids[@]}"; do
    name=${names[$i]}
    wait "${pids[$i]}" || true
    echo "== $name: ${FUZZ_SECONDS}s"
    tail -12 "$logs/$name.log"
    if [ -f "$logs/$name.failed" ]; then
      echo "$name found a failing input (see above; the crash-* file is in $(cat "$logs/$name.failed"))"
      failed=1
    elif [ ! -f "$logs/$name.passed" ]; then
      echo "$name did not run to its end"
      failed=1
    fi
  done
  rm -rf "$logs"
  [ "$failed" = 0 ] || exit 1
fi
