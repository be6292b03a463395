#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the game on the shipped
# data archive and map packs (from the build's bin folder, which holds them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd build/bin
exec ./Pebblewick "$@"
