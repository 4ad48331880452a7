#!/usr/bin/env bash
# Installs what the demo needs when it is missing (a compiler, CMake, Ninja, ncurses; not the test
# toolchain, which scripts/test.sh installs), builds the tweak and kelvane-sim, and starts
# kelvane-sim on a fresh demo sandbox in a new temporary folder. Every argument goes to
# kelvane-sim (scripts/demo.sh --help lists them; see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh --demo

# Without GoogleTest the tests are left out of the build; the test command's configure (the
# plain preset) turns them on again.
configure=(--preset plain)
if ! dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q 'install ok installed'; then
    configure+=(-DBUILD_TESTING=OFF)
fi
cmake "${configure[@]}" >/dev/null
cmake --build --preset plain --target kelvane-sim
exec build/sim/kelvane-sim "$@"
