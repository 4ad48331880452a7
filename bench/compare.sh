#!/usr/bin/env bash
# Times the library's media-walk operations against the standard tool doing the same work, over
# the same fixture, alternating the two several times, and prints the medians and their ratio;
# then counts the system calls of each side per entry with strace.
#
#   size report      kelvane-bench-run size-report  vs  find -printf '%s\n', summed
#   automatic purge  kelvane-bench-run automatic-purge  vs  find -printf '%s\n' -name ... -delete
#   manual purge     kelvane-bench-run manual-purge  vs  find -name 'telegram-cloud-*' -delete
#
# Both sides are timed the same way, as whole processes started from this script. The fixture
# holds only names that are purgeable or do not begin with "telegram-cloud-", so the name filter
# selects exactly the files that the library removes. A destroyed fixture is made whole again
# before every run, untimed.
set -euo pipefail

usage() {
    cat <<EOF
usage: $0 [-b BUILD_DIR] [-n "COUNTS"] [-r RUNS] [-s STRACE_COUNT]
  -b  build folder holding bench/kelvane-bench-fixture and bench/kelvane-bench-run
      (default: build under the repository)
  -n  media entry counts to compare at (default: "1000 10000 100000")
  -r  runs of each side per comparison, alternating which goes first (default: 7)
  -s  entry count at which to count system calls; 0 skips it (default: the largest count)
EOF
    exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
counts="1000 10000 100000"
runs=7
strace_count=""
while getopts "b:n:r:s:h" option; do
    case "$option" in
        b) build=$OPTARG ;;
        n) counts=$OPTARG ;;
        r) runs=$OPTARG ;;
        s) strace_count=$OPTARG ;;
        *) usage ;;
    esac
done
if [ -z "$strace_count" ]; then
    strace_count=$(tr ' ' '\n' <<<"$counts" | sort -n | tail -1)
fi

fixture_tool="$build/bench/kelvane-bench-fixture"
run_tool="$build/bench/kelvane-bench-run"
for tool in "$fixture_tool" "$run_tool"; do
    if [ ! -x "$tool" ]; then
        echo "$0: $tool is missing; build it with:" >&2
        echo "  cmake --build $build --target kelvane-bench-fixture kelvane-bench-run" >&2
        exit 1
    fi
done

if [ "$strace_count" != 0 ] && ! command -v strace >/dev/null; then
    echo "Installing strace"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq strace
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-compare-XXXXXX")
trap 'rm -rf "$root"' EXIT

# Fills the fixture of $1 entries under home $2 and sets media, entries, purgeable, total_bytes.
fill() {
    local line
    while IFS= read -r line; do
        case "$line" in
            media=* | entries=* | purgeable=* | total_bytes=* | purgeable_bytes=*)
                printf -v "${line%%=*}" '%s' "${line#*=}" ;;
        esac
    done < <("$fixture_tool" "$2" "$1")
}

# Microseconds between two $EPOCHREALTIME readings.
elapsed_us() {
    local start=${1/./} end=${2/./}
    echo $((10#$end - 10#$start))
}

median() {
    tr ' ' '\n' <<<"$*" | sort -n | awk '{ v[NR] = $1 } END {
        if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

remaining_entries() {
    find "$media" -mindepth 1 -maxdepth 1 -printf '.' | wc -c
}

# The find command of each comparison, as an array named find_command.
find_for() {
    case "$1" in
        size-report) find_command=(find "$media" -mindepth 1 -maxdepth 1 -printf '%s\n') ;;
        automatic-purge)
            find_command=(find "$media" -mindepth 1 -maxdepth 1 -printf '%s\n'
                          -name 'telegram-cloud-*' -delete) ;;
        manual-purge)
            find_command=(find "$media" -mindepth 1 -maxdepth 1 -name 'telegram-cloud-*' -delete) ;;
    esac
}

library_side() {
    "$run_tool" "$1" "$2"
}

# The size report's output is summed as the library sums it; the purges' output is dropped.
tool_side() {
    find_for "$1"
    if [ "$1" = size-report ]; then
        "${find_command[@]}" | awk '{ total += $1 } END { printf "total_bytes=%.0f\n", total }'
    else
        "${find_command[@]}" >/dev/null
    fi
}

# Runs one side once, timed, after making the fixture whole; checks that it did the work.
# Appends the wall time to the array named by $3 and the library's own time to in_process.
timed_run() {
    local side=$1 operation=$2 result_array=$3 output start end
    fill "$count" "$home"
    : >"$home/Documents/zemryLogs.txt"
    start=$EPOCHREALTIME
    output=$("$side" "$operation" "$home")
    end=$EPOCHREALTIME
    eval "$result_array+=($(elapsed_us "$start" "$end"))"
    if [ "$side" = library_side ]; then
        in_process+=($(sed -n 's/^elapsed_us=//p' <<<"$output"))
    fi
    case "$operation" in
        size-report)
            if [ "$side" = tool_side ] && [ "$output" != "total_bytes=$total_bytes" ]; then
                echo "$0: find summed $output, the fixture holds $total_bytes bytes" >&2
                exit 1
            fi ;;
        *)
            local left
            left=$(remaining_entries)
            if [ "$left" -ne $((entries - purgeable)) ]; then
                echo "$0: $side $operation left $left of $entries entries" >&2
                exit 1
            fi ;;
    esac
}

declare -A library_ms tool_ms ratio own_ms
operations="size-report automatic-purge manual-purge"
for count in $counts; do
    home="$root/home-$count"
    mkdir -p "$home"
    fill "$count" "$home"
    echo "== $count entries ($purgeable purgeable, $((total_bytes / 1048576)) MiB in sparse files)"
    printf '%-16s %12s %12s %8s %18s\n' operation "library ms" "find ms" ratio "library inside ms"
    for operation in $operations; do
        library_times=() tool_times=() in_process=()
        for ((run = 1; run <= runs; run++)); do
            if ((run % 2)); then
                timed_run library_side "$operation" library_times
                timed_run tool_side "$operation" tool_times
            else
                timed_run tool_side "$operation" tool_times
                timed_run library_side "$operation" library_times
            fi
        done
        library=$(median "${library_times[@]}")
        tool=$(median "${tool_times[@]}")
        key="$operation/$count"
        library_ms[$key]=$(awk -v t="$library" 'BEGIN { printf "%.1f", t / 1000 }')
        tool_ms[$key]=$(awk -v t="$tool" 'BEGIN { printf "%.1f", t / 1000 }')
        own_ms[$key]=$(awk -v t="$(median "${in_process[@]}")" 'BEGIN { printf "%.1f", t / 1000 }')
        ratio[$key]=$(awk -v a="$library" -v b="$tool" 'BEGIN { printf "%.2f", a / b }')
        printf '%-16s %12s %12s %8s %18s\n' "$operation" "${library_ms[$key]}" \
            "${tool_ms[$key]}" "${ratio[$key]}" "${own_ms[$key]}"
    done
    echo
done

echo "Medians of $runs alternating runs each; ratio = library / find (below 1.0: the library is"
echo "faster). \"library inside\" is the operation's own time, without process start-up, until it"
echo "returns. The manual purge's process ends only once its last log line is in the log file,"
echo "so its library and ratio columns include the log."

[ "$strace_count" = 0 ] && exit 0

# The calls of the named system calls in one "strace -c" summary $1 (all calls without names).
calls_of() {
    local summary=$1
    shift
    awk -v names=" $* " '
        /^-+ / { table = !table; next }
        table && (names == "  " || index(names, " " $NF " ")) { total += $4 }
        END { print total + 0 }' "$summary"
}

per() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b ? a / b : 0 }'
}

count=$strace_count
home="$root/strace-$count"
mkdir -p "$home"
stats="newfstatat fstatat64 lstat stat statx"
removals="unlink unlinkat rmdir"
echo
echo "== system calls at $count entries (strace -f -c; start-up included)"
printf '%-16s %-8s %10s %10s %12s %10s %12s\n' operation side "all/entry" "attr/entry" \
    "remove/purg." getdents64 "entries/read"
for operation in $operations; do
    for side in library_side tool_side; do
        fill "$count" "$home"
        : >"$home/Documents/zemryLogs.txt"
        summary="$root/strace-$operation-$side.txt"
        if [ "$side" = library_side ]; then
            strace -f -c -o "$summary" "$run_tool" "$operation" "$home" >/dev/null
        else
            # Only find is traced: the awk that sums its output is not part of the walk.
            find_for "$operation"
            strace -f -c -o "$summary" "${find_command[@]}" >/dev/null
        fi
        reads=$(calls_of "$summary" getdents64)
        printf '%-16s %-8s %10s %10s %12s %10s %12s\n' "$operation" "${side%_side}" \
            "$(per "$(calls_of "$summary")" "$entries")" \
            "$(per "$(calls_of "$summary" $stats)" "$entries")" \
            "$(per "$(calls_of "$summary" $removals)" "$purgeable")" \
            "$reads" "$(per "$entries" "$reads")"
    done
done
echo
echo "attr: stat-family calls; remove: unlink/unlinkat/rmdir per purgeable file; a getdents64"
echo "call that returns 0 ends each listing. The library's manual purge also opens, seeks,"
echo "writes and closes the log file once per line (open+lseek+write+close)."
