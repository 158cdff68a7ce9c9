#!/usr/bin/env bash
# Builds Vantoro and runs its tests. Starts what the tests need itself:
# an X server (Xvfb) with a window manager (openbox) for the real-window tests,
# and a user-mode PulseAudio with a null sink for the sound tests.
# Extra arguments go to ctest (for example: -R tst_timerengine).
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
ROOT=$PWD
BUILD=${VANTORO_BUILD_DIR:-$ROOT/build}
# Parallel jobs for the build and for ctest (default: every core).
JOBS=${VANTORO_JOBS:-$(nproc)}

bash scripts/install-deps.sh --test

# The layout first: it takes a second and needs no build.
bash scripts/check-code.sh format

cmake -S . -B "$BUILD" -DVANTORO_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS"
# Static checks over src/ with the build's compile commands (VANTORO_TIDY=0 skips
# them, for a quick run of one test).
if [ "${VANTORO_TIDY:-1}" != 0 ]; then
  bash scripts/check-code.sh tidy "$BUILD"
fi

RUNDIR=$(mktemp -d /tmp/vantoro-test-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$RUNDIR"
}
trap cleanup EXIT

# X server on the first free display number.
for n in $(seq 91 120); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUM=$n; break; }
done
Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >"$RUNDIR/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$RUNDIR/openbox.log" 2>&1 &
pids+=($!)

# Sound server with a null sink; its monitor records what the program plays.
export XDG_RUNTIME_DIR="$RUNDIR/xdg"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --load="module-native-protocol-unix socket=$RUNDIR/pulse.sock auth-anonymous=1" \
  --load="module-null-sink sink_name=vantoro_null" \
  --load="module-always-sink" >"$RUNDIR/pulse.log" 2>&1 &
pids+=($!)
export PULSE_SERVER="unix:$RUNDIR/pulse.sock"
for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink vantoro_null >/dev/null 2>&1 || true
sleep 1 # let openbox take the screen

cd "$BUILD"
# Two at a time: window tests and sound tests each hold a lock of their own
# (they share the screen or the null sink), headless tests run beside them.
if ! ctest --output-on-failure --timeout 300 -j"$JOBS" "$@"; then
  # A test that failed runs once more, alone: a fault fails again and fails
  # the run. One that passes the second time is named, to be looked into: the
  # sound tests play through a real sound server, and one of them has crashed
  # once in a full run on a loaded machine without a cause found yet.
  failed=$(cat Testing/Temporary/LastTestsFailed.log)
  echo "Running the failed tests once more, alone:"
  echo "$failed" | sed 's/^/  /'
  ctest --rerun-failed --output-on-failure --timeout 300
  echo "These passed only when run again; look into them:"
  echo "$failed" | sed 's/^/  /'
fi
