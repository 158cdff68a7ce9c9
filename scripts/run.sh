#!/usr/bin/env bash
# Installs what is missing, builds Vantoro and starts it with the shipped starter database.
set -euo pipefail
cd "$(dirname "$0")/.."
# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/bin/vantoro "$@"
