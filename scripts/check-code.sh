#!/usr/bin/env bash
# The checks that keep the code as the repository declares it:
#   scripts/check-code.sh format         every tracked C++ file as .clang-format lays it out
#   scripts/check-code.sh tidy BUILD     clang-tidy's checks of .clang-tidy over src/, with
#                                        the compile commands of the build folder BUILD
# Each prints what differs and exits non-zero on any difference or finding.
# To mend the layout: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${VANTORO_JOBS:-$(nproc)}
case "${1:-}" in
format)
  git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$JOBS" -n 40 clang-format --dry-run --Werror
  ;;
tidy)
  build=${2:?the build folder}
  start=$(date +%s)
  # Only the program's own sources; generated files live in the build folder.
  run-clang-tidy -p "$build" -j "$JOBS" -quiet "$PWD/src/" >"$build/clang-tidy.log" 2>&1 || {
    grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u
    echo "clang-tidy found the above (whole log: $build/clang-tidy.log)"
    exit 1
  }
  echo "clang-tidy: no findings in src/ ($(($(date +%s) - start)) s)"
  ;;
*)
  echo "usage: $0 format | tidy BUILD" >&2
  exit 2
  ;;
esac
