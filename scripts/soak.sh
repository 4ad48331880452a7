#!/usr/bin/env bash
# Runs the three walks against their by-path reference model on fresh hostile trees for a while:
#   scripts/soak.sh MINUTES [SEED]
# Builds what the model test needs in build/ (the "plain" preset), then compares walks on trees
# generated from SEED upward (a random seed when none is given) until MINUTES have passed. It
# prints each round's seeds and every difference with its seed, the first of each kind with a
# tree shrunk to what still shows it; it fails when there was any. As root, the trees hold
# immutable entries and other owners, and half the hosts run as a user other than root.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/soak.sh MINUTES [SEED]" >&2
    exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
[[ $1 =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ] || { echo "not a number of minutes: $1" >&2; usage; }
[ $# -lt 2 ] || [[ $2 =~ ^[0-9]+$ ]] || { echo "not a seed: $2" >&2; usage; }

[ -f build/CMakeCache.txt ] || cmake --preset plain
cmake --build build -j 4 --target walk_model_tests

export KELVANE_SOAK_SECONDS=$(($1 * 60))
if [ $# -eq 2 ]; then
    export KELVANE_SOAK_SEED=$2
fi
exec build/tests/reliability/walk_model_tests --gtest_filter='WalkModelSoak.*'
