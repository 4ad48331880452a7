#!/usr/bin/env bash
# Installs the packages the build and the tests need, when any is missing (Debian; run as root or
# with sudo available). With --demo, only those that building and running kelvane-sim needs, as
# scripts/demo.sh does; the test command installs the rest.
#   install-dependencies.sh [--demo]
set -euo pipefail

demo_packages=(cmake ninja-build g++ pkg-config libncurses-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang-19 libclang-rt-19-dev strace
               tmux python3 python3-clang-19 libgnustep-base-dev man-db)

case "${1:-}" in
    "") packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
    --demo) packages=("${demo_packages[@]}") ;;
    *)
        echo "usage: $0 [--demo]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
