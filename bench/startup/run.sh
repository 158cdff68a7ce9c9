#!/usr/bin/env bash
# Runs bench_startup under a fresh X server with a window manager (Xvfb and
# openbox, as the window tests use), so that no other window disturbs it.
#   bench/startup/run.sh [build folder] [runs] [--program <path>] [--bare <path>]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
shift 2 2>/dev/null || shift $#
for n in $(seq 91 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUM=$n; break; }
done
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$BUILD/bench/bench_startup" "$RUNS" "$@"
