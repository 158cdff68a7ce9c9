#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Usage: scripts/install-deps.sh [--test]   (--test adds the X server, window manager and sound server for tests)
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

pkgs=(
  cmake g++ make ccache pkg-config libpulse-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev qt6-pdf-dev libqt6sql6-sqlite
  libgl-dev libxkbcommon-dev libxcb1-dev
  libespeak-ng-dev espeak-ng-data libsoxr-dev
  libsdl2-dev libxcb1-dev libxcb-keysyms1-dev
  mdbtools-dev
  fonts-liberation2 xdg-utils
)
if [ "${1:-}" = "--test" ]; then
  # clang and its runtime for the fuzz targets (-fsanitize=fuzzer)
  pkgs+=(xvfb xauth openbox x11-utils pulseaudio pulseaudio-utils imagemagick sqlite3 xdotool libxcb-xtest0-dev clang libclang-rt-14-dev)
  # the layout and static checks of scripts/check-code.sh
  pkgs+=(clang-format clang-tidy)
  # a Wayland compositor with its X server, and Qt's Wayland platform, for the session test
  pkgs+=(weston xwayland qt6-wayland)
  # mdb-export and Node's npm for the readers that check the Jet 4 test writer
  pkgs+=(mdbtools)
  if ! command -v npm >/dev/null 2>&1; then pkgs+=(nodejs npm); fi
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
