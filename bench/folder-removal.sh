#!/usr/bin/env bash
# Times how long the manual purge takes to remove one purgeable folder that holds many folders,
# each with one file, side by side with rm -rf on the same tree. The tree is built afresh before
# every run, untimed, under the temporary folder ($TMPDIR, else /tmp); the two commands take
# turns, and the script prints each one's median wall time and the library's median ratio
# against rm -rf, run by run.
set -euo pipefail

usage() {
    cat <<EOF
usage: $0 [-b BUILD_DIR] [-n FOLDERS] [-r RUNS]
  -b  build folder holding bench/kelvane-bench-run (default: build under the repository)
  -n  folders in the purgeable folder (default: 100000)
  -r  timed runs of each command (default: 5)
EOF
    exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
folders=100000
runs=5
while getopts "b:n:r:h" option; do
    case "$option" in
        b) build=$OPTARG ;;
        n) folders=$OPTARG ;;
        r) runs=$OPTARG ;;
        *) usage ;;
    esac
done
[ "$OPTIND" -gt $# ] || usage
[[ "$folders" =~ ^[1-9][0-9]*$ ]] || { echo "$0: -n takes a number of folders" >&2; usage; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: -r takes a number of runs" >&2; usage; }
run_tool="$build/bench/kelvane-bench-run"
if [ ! -x "$run_tool" ]; then
    echo "$0: $run_tool is missing; build it with:" >&2
    echo "  cmake --build $build --target kelvane-bench-run" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-folder-removal-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
media="$home/Documents/telegram-data/account-1/postbox/media"
wide="$media/telegram-cloud-document-wide"

build_tree() {
    rm -rf "$home"
    mkdir -p "$wide"
    (cd "$wide" && seq -f 'f%.0f' 0 $((folders - 1)) | xargs mkdir &&
        seq -f 'f%.0f/leaf' 0 $((folders - 1)) | xargs touch)
    sync -f "$wide"
}

# Runs one command over a fresh tree and prints its wall time in milliseconds.
time_one() {
    build_tree
    local start=$EPOCHREALTIME
    case "$1" in
        library) "$run_tool" manual-purge "$home" >/dev/null ;;
        rm) rm -rf "$wide" ;;
    esac
    local end=$EPOCHREALTIME
    if [ -e "$wide" ]; then
        echo "$0: $1 left $wide" >&2
        exit 1
    fi
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f\n", (e - s) * 1000 }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "One purgeable folder of $folders folders, each with one file," \
    "on $(df --output=fstype "$scratch" | tail -1) under ${TMPDIR:-/tmp}; $runs runs each"
library_times=() rm_times=() ratios=()
for ((run = 0; run < runs; ++run)); do
    # Each pair starts with the other command than the pair before.
    if ((run % 2 == 0)); then
        library=$(time_one library)
        removed=$(time_one rm)
    else
        removed=$(time_one rm)
        library=$(time_one library)
    fi
    library_times+=("$library") rm_times+=("$removed")
    ratios+=("$(awk -v a="$library" -v b="$removed" 'BEGIN { printf "%.3f\n", a / b }')")
done
printf '  %-10s %8s ms median wall\n' library "$(printf '%s\n' "${library_times[@]}" | median)"
printf '  %-10s %8s ms median wall\n' "rm -rf" "$(printf '%s\n' "${rm_times[@]}" | median)"
printf '  %-10s %8s median of the pairs (%s)\n' ratio "$(printf '%s\n' "${ratios[@]}" | median)" \
    "${ratios[*]}"
