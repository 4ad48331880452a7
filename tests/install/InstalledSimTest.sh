#!/usr/bin/env bash
# kelvane-sim as `cmake --install` installs it has its manual page, and runs the README's script
# example without the source tree or the build tree: installed under a temporary prefix (the
# platform library once), the prefix moved elsewhere, run from a folder in neither tree, it passes,
# and no file it touches lies in either tree.
#   InstalledSimTest.sh BUILD_TREE SOURCE_TREE
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "$1"
    [ -f "$scratch/output" ] && cat "$scratch/output"
    exit 1
}

cmake --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/moved"
platform_copies=$(find "$scratch/moved" -name 'libkelvane_platform.so*' | wc -l)
[ "$platform_copies" -eq 1 ] ||
    fail "the platform library is installed $platform_copies times, not once"
sim="$scratch/moved/bin/kelvane-sim"

# The manual page is installed where man finds it under the prefix.
[ -f "$scratch/moved/share/man/man1/kelvane-sim.1" ] || fail "no share/man/man1/kelvane-sim.1"
if command -v man >/dev/null; then
    MANPAGER=cat MANWIDTH=80 man -M "$scratch/moved/share/man" kelvane-sim 2>&1 |
        grep -q 'kelvane-sim plays the messenger app' || fail "man does not show kelvane-sim(1)"
fi

# The README's script example, from its command to the end of its script, run by the installed
# kelvane-sim.
example=$(awk "/^build\/sim\/kelvane-sim --script - <<'SCRIPT'\$/ { on = 1 }
               on { print }
               on && /^SCRIPT\$/ { exit }" "$source/README.md")
[ -n "$example" ] || fail "no script example in $source/README.md"
example=${example/build\/sim\/kelvane-sim/$sim}

mkdir "$scratch/elsewhere" "$scratch/tmp"
cd "$scratch/elsewhere"
# LeakSanitizer cannot work under strace, so an AddressSanitizer build leaves leaks to the sim
# tests, which run the same example.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
TMPDIR="$scratch/tmp" strace -f -qq --seccomp-bpf -e trace=%file -o "$scratch/trace" \
    sh -c "$example" >"$scratch/output" 2>&1 || fail "the installed kelvane-sim failed the example"
grep -q 'Deleted:' "$scratch/output" || fail "the example's log viewer shows no deletion"
grep -q "Tweaks  libkelvane.so" "$scratch/output" || fail "the installed tweak was not loaded"
if grep -F -e "\"$source/" -e "\"$build/" "$scratch/trace"; then
    fail "the installed kelvane-sim touched the files above, in the source or the build tree"
fi
echo "the installed kelvane-sim ran the example from $scratch/moved, touching neither tree"
