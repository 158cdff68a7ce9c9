#!/usr/bin/env bash
# Installs Vantoro into a temporary prefix and starts it with a fresh home
# folder, the way its menu entry does: it must keep its settings and
# database in a per-user folder seeded from the installed copies, write
# nothing into the installed folders, and leave the user's own database
# alone when it starts again.
# Needs an X display with a window manager (DISPLAY) and xdotool.
set -euo pipefail
BUILD=$1
WORK=$(mktemp -d /tmp/vantoro-installed-XXXXXX)
PREFIX=$WORK/prefix
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  chmod -R u+w "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$WORK/program.log" ]; then sed 's/^/program: /' "$WORK/program.log" >&2; fi
  exit 1
}
[ -n "${DISPLAY:-}" ] || fail "no X display (run through scripts/run-tests.sh)"

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

# What the installation holds.
DATA=$PREFIX/share/vantoro
[ -x "$PREFIX/bin/vantoro" ] || fail "no program in bin/"
HELPER=$PREFIX/libexec/vantoro/vantoro-sponsor
[ -x "$HELPER" ] || fail "no sponsor window program in libexec/vantoro"
[ ! -e "$PREFIX/bin/vantoro-sponsor" ] || fail "the sponsor window program is in bin/, among the user's commands"
if ldd "$PREFIX/bin/vantoro" | grep -qi webengine; then fail "the program links the web engine"; fi
[ -x "$PREFIX/libexec/vantoro/vantoro-convert" ] || fail "no conversion program in libexec/vantoro"
if ldd "$PREFIX/bin/vantoro" | grep -qi libmdb; then fail "the program links the Access reader itself"; fi
shipped=("Pattern List.MDB")
if [ -f "$BUILD/bin/Vantoro User Manual.pdf" ]; then shipped+=("Vantoro User Manual.pdf"); fi
if [ -d "$BUILD/bin/vantoro_advert" ]; then shipped+=("vantoro_advert"); fi
for f in "${shipped[@]}"; do
  [ -e "$DATA/$f" ] || fail "$f is not installed in share/vantoro"
done
desktop=$PREFIX/share/applications/vantoro.desktop
[ -f "$desktop" ] || fail "no menu entry"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 32 48 256; do
  [ -f "$PREFIX/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon named $icon"
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "menu entry"; fi

# The installed folders are read-only, as under /usr.
chmod -R a-w "$PREFIX"
installed_before=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)

export HOME=$WORK/home
mkdir -p "$HOME"
unset VANTORO_HOME XDG_DATA_HOME XDG_CONFIG_HOME
export PATH="$PREFIX/bin:$PATH" QT_QPA_PLATFORM=xcb
command=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[a-zA-Z]//g')

# Prints the first visible window of the program whose title matches, waiting
# up to 20 s. (Polls: a search may trip over a menu that closes meanwhile.)
# With "any" as second argument, the window may belong to any program.
find_window() {
  local id owner=(--pid "$pid")
  if [ "${2:-}" = any ]; then owner=(); fi
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --all "${owner[@]}" --name "$1" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Starts the menu entry's command; sets pid and timer (its window).
start_program() {
  (cd "$HOME" && exec $command) >"$WORK/program.log" 2>&1 &
  pid=$!
  timer=$(find_window '^Vantoro( [-0-9:]+)?$') || fail "the timer window did not appear"
}

# Closes the timer window as the user does (the window manager's close,
# Alt+F4) and waits for the program to end by itself.
close_program() {
  xdotool windowactivate --sync "$timer"
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end when its window was closed"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  if grep -q "sponsor window.*counts as closed" "$WORK/program.log"; then fail "the sponsor window failed"; fi
}

# First start: the sponsor window comes from the installed sponsor program;
# then open the pattern caller from the File menu, and close.
start_program
sponsor=$(find_window 'Please Visit Our Sponsors$' any) || fail "the sponsor window did not appear"
sponsor_pid=$(xdotool getwindowpid "$sponsor")
[ "$(readlink -f "/proc/$sponsor_pid/exe")" = "$(readlink -f "$HELPER")" ] ||
  fail "the sponsor window is not shown by $HELPER"
xdotool windowactivate --sync "$timer"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key Down Return
find_window '^Pattern Call$' >/dev/null || fail "File > Pattern Calling did not open the pattern caller"
close_program

settings=$(find "$HOME" -name 'Vantoro Settings.txt' | head -n 1)
[ -n "$settings" ] || fail "no Vantoro Settings.txt under the home folder"
USERDIR=$(dirname "$settings")
[ -f "$USERDIR/RC Pattern Settings.txt" ] || fail "no RC Pattern Settings.txt beside $settings"
for f in "${shipped[@]}"; do
  if [ -d "$DATA/$f" ]; then
    diff -r "$DATA/$f" "$USERDIR/$f" >/dev/null || fail "$f was not seeded into $USERDIR"
  else
    cmp -s "$DATA/$f" "$USERDIR/$f" || fail "$f was not seeded into $USERDIR"
  fi
done
installed_after=$(cd "$PREFIX" && find . -printf '%p %s %T@\n' | sort)
[ "$installed_before" = "$installed_after" ] || fail "the program wrote into its installed folders"

# Second start: the user's own database stays as it is.
printf 'my own database' >"$USERDIR/Pattern List.MDB"
start_program
close_program
[ "$(cat "$USERDIR/Pattern List.MDB")" = "my own database" ] || fail "a later start replaced the user's database"

echo "installed program: per-user folder $USERDIR holds its settings and the seeded files"
