#!/usr/bin/env bash
# Installs what the intelligibility bench needs on Debian 12: the recogniser,
# its US English model and numpy. Run by hand before intelligibility.py.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y pocketsphinx pocketsphinx-en-us python3-numpy
