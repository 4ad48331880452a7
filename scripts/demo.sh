#!/usr/bin/env bash
# Installs what is missing, builds the tweak and kelvane-sim, and starts kelvane-sim on a fresh
# demo sandbox in a new temporary folder. Arguments go to kelvane-sim (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh

cmake --preset plain
cmake --build --preset plain --target kelvane-sim
exec build/sim/kelvane-sim "$@"
