#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz with clang (the "fuzz" preset) and runs each on its corpus
# in fuzz/corpus/ for a bounded time, all at once: `scripts/fuzz.sh [seconds]` (45 by default).
# New inputs go to a temporary folder, so the corpora in the repo stay as they are. A crash, a
# sanitizer report or a failed check ends the run with a failure and leaves the input in
# build-fuzz/findings/.
# A target's own libFuzzer options, if it needs any, are in fuzz/<target>.options.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
cmake --workflow --preset fuzz

findings=build-fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pids=()
targets=()
for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    mkdir -p "$scratch/$target"
    options=()
    [ -f "fuzz/$target.options" ] && read -r -a options <"fuzz/$target.options"
    build-fuzz/fuzz/"$target" "$scratch/$target" "$corpus" "${options[@]}" \
        -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        >"$scratch/$target.log" 2>&1 &
    pids+=($!)
    targets+=("$target")
done

failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/${targets[$i]}.log" |
               grep -o '[0-9]*$' || echo "?")
        echo "fuzz ${targets[$i]}: passed, $runs executions in ${seconds} s"
    else
        echo "fuzz ${targets[$i]}: FAILED"
        tail -n 60 "$scratch/${targets[$i]}.log"
        failed=1
    fi
done
exit "$failed"
