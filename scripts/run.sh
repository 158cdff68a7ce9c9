#!/usr/bin/env bash
# Installs what is missing, builds Vantoro and starts it with the shipped starter database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/bin/vantoro "$@"
