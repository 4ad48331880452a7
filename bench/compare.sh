#!/usr/bin/env bash
# Measures the library's media-walk operations side by side with the standard tools and with
# floor programs that make only the system calls each operation cannot do without, over the
# same fixture, in one alternating run, and prints for every command its median wall and CPU
# time, its peak memory and the library's median wall and CPU ratios against it. Then counts
# the system calls of every command per entry with strace.
#
#   size report      kelvane-bench-run size-report HOME
#                    find DIR -printf '%s\n' (one stat per entry), du -sb DIR,
#                    gdu -n -p -s -a --no-prefix DIR, the floor on one thread, on 4 threads
#                    that take turns at listing, and pipelined: one thread lists while as many
#                    workers as the size report uses measure (6, never more than the cores
#                    beside the listing thread)
#   automatic purge  kelvane-bench-run automatic-purge HOME
#                    find DIR -printf '%s\n' -name 'telegram-cloud-*' -delete, the floor
#   manual purge     kelvane-bench-run manual-purge HOME (until its last log line is written)
#                    find DIR -name 'telegram-cloud-*' -delete -print >> LOG, the floor, the
#                    floor that also appends a line per removal as the log does, and that floor
#                    with as many removers as the manual purge uses (2) and one ordered logger
#
# Every command is a whole process started from this script, timed the same way: wall time
# from the shell's clock, CPU time (user + system) from the shell's accounting of its finished
# children, peak memory (maximum resident set size) from GNU time. The fixture holds only names
# that are purgeable or do not begin with "telegram-cloud-", so the name filter selects exactly
# the files that the library removes. Each size and file system has one fixture; what a purge
# removed is put back after every run, untimed.
set -euo pipefail

usage() {
    cat <<EOF
usage: $0 [-b BUILD_DIR] [-n "COUNTS"] [-r RUNS] [-f "FILE_SYSTEMS"] [-s STRACE_COUNT]
  -b  build folder holding bench/kelvane-bench-fixture, bench/kelvane-bench-run and
      bench/floor/kelvane-floor-* (default: build under the repository)
  -n  media entry counts to compare at (default: "10000 100000 1000000")
  -r  timed runs of every command, after one untimed run that checks its result and measures
      its peak memory; each run takes the commands in turn, starting one further on (default: 5)
  -f  file systems to compare on: tmpfs (/dev/shm, else a tmpfs mounted for the run) and disk
      (the temporary folder, \$TMPDIR else /tmp) (default: "tmpfs disk")
  -s  entry count at which to count system calls, on the first file system; 0 skips it
      (default: the largest count up to 100000)
EOF
    exit 2
}

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
counts="10000 100000 1000000"
runs=5
file_systems="tmpfs disk"
strace_count=""
while getopts "b:n:r:f:s:h" option; do
    case "$option" in
        b) build=$OPTARG ;;
        n) counts=$OPTARG ;;
        r) runs=$OPTARG ;;
        f) file_systems=$OPTARG ;;
        s) strace_count=$OPTARG ;;
        *) usage ;;
    esac
done
[ "$OPTIND" -gt $# ] || usage
for count in $counts; do
    if ! [[ "$count" =~ ^[1-9][0-9]*$ ]]; then
        echo "$0: -n takes entry counts, not '$count'" >&2
        usage
    fi
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: -r takes a number of runs, not '$runs'" >&2; usage; }
for fs_label in $file_systems; do
    case "$fs_label" in
        tmpfs | disk) ;;
        *) echo "$0: -f takes tmpfs and disk, not '$fs_label'" >&2; usage ;;
    esac
done
if [ -z "$counts" ] || [ -z "$file_systems" ]; then
    usage
fi
if [ -z "$strace_count" ]; then
    strace_count=$(tr ' ' '\n' <<<"$counts" | awk '$1 <= 100000' | sort -n | tail -1)
    strace_count=${strace_count:-0}
fi
[[ "$strace_count" =~ ^[0-9]+$ ]] || { echo "$0: -s takes an entry count" >&2; usage; }

fixture_tool="$build/bench/kelvane-bench-fixture"
run_tool="$build/bench/kelvane-bench-run"
floor_size_report="$build/bench/floor/kelvane-floor-size-report"
floor_automatic_purge="$build/bench/floor/kelvane-floor-automatic-purge"
floor_manual_purge="$build/bench/floor/kelvane-floor-manual-purge"
for tool in "$fixture_tool" "$run_tool" "$floor_size_report" "$floor_automatic_purge" \
    "$floor_manual_purge"; do
    if [ ! -x "$tool" ]; then
        echo "$0: $tool is missing; build it with:" >&2
        echo "  cmake --build $build --target kelvane-bench-fixture kelvane-bench-run" \
            "kelvane-floor-size-report kelvane-floor-automatic-purge kelvane-floor-manual-purge" >&2
        exit 1
    fi
done

# The tools measured against, and GNU time for peak memory, installed when missing.
missing=()
command -v gdu >/dev/null || missing+=(gdu)
[ -x /usr/bin/time ] || missing+=(time)
[ "$strace_count" = 0 ] || command -v strace >/dev/null || missing+=(strace)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

cores=$(nproc)
TIMEFORMAT='%3U %3S'  # what the shell's time prints: user and system seconds
workers=$((cores < 4 ? cores : 4))  # the floor whose threads take turns at listing
# As many as the library uses beside the thread that lists or logs, never more than the cores
# beside it (kMeasuringWorkers in core/MediaMeasurementPipeline.h, kRemovers in
# core/LoggedRemoval.cpp), and at least one.
beside=$((cores > 1 ? cores - 1 : 1))
measuring_workers=$((beside < 6 ? beside : 6))
removers=$((beside < 2 ? beside : 2))

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-compare-XXXXXX")
roots=("$scratch")
mounted=""
cleanup() {
    rm -rf "${roots[@]}"
    if [ -n "$mounted" ]; then
        umount "$mounted" && rmdir "$mounted"
    fi
}
trap cleanup EXIT

# Makes the folder for the fixtures of file system $1 and records it in fs_root[$1], with its
# description in fs_name[$1]; returns 1 when there is none.
declare -A fs_root fs_name
prepare_file_system() {
    local folder
    case "$1" in
        disk)
            folder="$scratch/fixtures"
            mkdir "$folder"
            fs_name[disk]="disk ($(df --output=fstype "$folder" | tail -1) under ${TMPDIR:-/tmp})"
            if [ "$(stat -f -c %T "$folder")" = tmpfs ]; then
                echo "Note: the temporary folder is on tmpfs; set TMPDIR to a folder on a disk."
            fi ;;
        tmpfs)
            if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
                folder=$(mktemp -d /dev/shm/kelvane-compare-XXXXXX)
                roots+=("$folder")
                fs_name[tmpfs]="tmpfs (/dev/shm)"
            elif mounted=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-tmpfs-XXXXXX") &&
                mount -t tmpfs -o size=2g,mode=0700 kelvane-compare "$mounted" 2>/dev/null; then
                folder=$mounted
                fs_name[tmpfs]="tmpfs (mounted on $mounted)"
            else
                [ -z "$mounted" ] || rmdir "$mounted"
                mounted=""
                echo "No tmpfs: /dev/shm is not one, and mounting one failed (that takes root)."
                echo "Skipping the tmpfs comparisons."
                return 1
            fi ;;
    esac
    fs_root[$1]=$folder
}

# Fills the fixture of $count entries under $home and sets media, entries, purgeable,
# total_bytes. Entries that a purge removed are created again; the others are left as they are.
media="" entries=0 purgeable=0 total_bytes=0
fill() {
    local line
    while IFS= read -r line; do
        case "$line" in
            media=* | entries=* | purgeable=* | total_bytes=*)
                printf -v "${line%%=*}" '%s' "${line#*=}" ;;
        esac
    done < <("$fixture_tool" "$home" "$count")
}

# Puts back what a purge removed, empties the logs and writes the file system's dirty data out,
# so that no run pays for the one before it.
restore() {
    fill
    : >"$home/Documents/zemryLogs.txt"
    : >"$home/find.log"
    : >"$home/floor.log"
    sync -f "$media"
}

commands_of() {
    case "$1" in
        size-report) echo "library find du gdu floor floor-workers floor-pipelined" ;;
        automatic-purge) echo "library find floor" ;;
        manual-purge) echo "library find floor floor-log floor-removers" ;;
    esac
}

# The command's name in the tables ($2 = short: in the summary's column heads).
label_of() {
    if [ "${2:-}" = short ]; then
        case "$1" in
            floor) echo "floor 1t"; return ;;
            floor-workers) echo "floor ${workers}t"; return ;;
            floor-pipelined) echo "floor 1+${measuring_workers}"; return ;;
            floor-log) echo "floor+log"; return ;;
            floor-removers) echo "fl ${removers}r+log"; return ;;
        esac
    fi
    case "$1" in
        library) echo "library" ;;
        find) echo "find" ;;
        du) echo "du -sb" ;;
        gdu) echo "gdu" ;;
        floor) echo "floor, 1 thread" ;;
        floor-workers) echo "floor, $workers threads" ;;
        floor-pipelined) echo "floor, 1 lists, $measuring_workers measure" ;;
        floor-log) echo "floor + log lines" ;;
        floor-removers) echo "floor + log, $removers removers" ;;
    esac
}

# Sets the array command to command $2 of operation $1, and appends_to to the file that its
# output is appended to (empty when its output is only checked).
command_for() {
    appends_to=""
    case "$1/$2" in
        */library) command=("$run_tool" "$1" "$home") ;;
        size-report/find) command=(find "$media" -mindepth 1 -maxdepth 1 -printf '%s\n') ;;
        size-report/du) command=(du -sb "$media") ;;
        size-report/gdu) command=(gdu -n -p -s -a --no-prefix "$media") ;;
        size-report/floor) command=("$floor_size_report" -t 1 "$media") ;;
        size-report/floor-workers) command=("$floor_size_report" -t "$workers" "$media") ;;
        size-report/floor-pipelined)
            command=("$floor_size_report" -p "$measuring_workers" "$media") ;;
        automatic-purge/find)
            command=(find "$media" -mindepth 1 -maxdepth 1 -printf '%s\n'
                     -name 'telegram-cloud-*' -delete) ;;
        automatic-purge/floor) command=("$floor_automatic_purge" "$media") ;;
        manual-purge/find)
            command=(find "$media" -mindepth 1 -maxdepth 1 -name 'telegram-cloud-*' -delete -print)
            appends_to="$home/find.log" ;;
        manual-purge/floor) command=("$floor_manual_purge" "$media") ;;
        manual-purge/floor-log) command=("$floor_manual_purge" -l "$home/floor.log" "$media") ;;
        manual-purge/floor-removers)
            command=("$floor_manual_purge" -r "$removers" -l "$home/floor.log" "$media") ;;
    esac
}

fail_check() {
    echo "$0: $(label_of "$2") ($1, $count entries): $3" >&2
    exit 1
}

remaining_entries() {
    find "$media" -mindepth 1 -maxdepth 1 -printf '.' | wc -c
}

lines_of() {
    wc -l <"$1"
}

# Checks that command $2 of operation $1 did the whole work; its output is in file $3.
check_result() {
    local operation=$1 name=$2 output=$3 value folder_size
    folder_size=$(stat -c %s "$media")
    case "$operation/$name" in
        size-report/library)
            value=$(sed -n 's/^result=//p' "$output")
            case "$value" in
                "" | "Failed!" | "0 MB") fail_check "$operation" "$name" "reported '$value'" ;;
            esac ;;
        size-report/find)
            value=$(awk '{ total += $1 } END { printf "%.0f", total }' "$output")
            [ "$value" = "$total_bytes" ] ||
                fail_check "$operation" "$name" "summed $value, the fixture holds $total_bytes" ;;
        size-report/du | size-report/gdu)
            # Both count the folder's own size too: du its real one, gdu one block.
            value=$(awk 'NR == 1 { print $1 }' "$output")
            [ "$value" = $((total_bytes + folder_size)) ] ||
                [ "$value" = $((total_bytes + 4096)) ] ||
                fail_check "$operation" "$name" "counted $value, the fixture holds $total_bytes" ;;
        size-report/floor*)
            grep -qx "total_bytes=$total_bytes" "$output" ||
                fail_check "$operation" "$name" "$(tr '\n' ' ' <"$output")" ;;
        *)
            value=$(remaining_entries)
            [ "$value" -eq $((entries - purgeable)) ] ||
                fail_check "$operation" "$name" "left $value of $entries entries" ;;
    esac
    case "$operation/$name" in
        manual-purge/library) value=$(grep -c ' - Deleted: ' "$home/Documents/zemryLogs.txt") ;;
        manual-purge/find) value=$(lines_of "$home/find.log") ;;
        manual-purge/floor-log | manual-purge/floor-removers)
            value=$(lines_of "$home/floor.log") ;;
        *) return 0 ;;
    esac
    [ "$value" -eq "$purgeable" ] ||
        fail_check "$operation" "$name" "logged $value removals of $purgeable"
}

# Runs command $2 of operation $1 once, timed, and appends its wall time (µs) to wall[$2] and
# its CPU time (ms) to cpu[$2]. The untimed first run ($3 = check) checks the result instead and
# measures the peak memory into peak[$2].
run_once() {
    local operation=$1 name=$2 mode=$3 output start end times
    command_for "$operation" "$name"
    local errors="$scratch/errors" timing="$scratch/timing"
    if [ "$mode" = check ]; then
        output=${appends_to:-$scratch/output}
        [ -n "$appends_to" ] || : >"$output"
        if ! /usr/bin/time -f %M -o "$scratch/peak" "${command[@]}" >>"$output" 2>"$errors"; then
            fail_check "$operation" "$name" "failed: $(tail -3 "$errors")"
        fi
        peak[$name]=$(tail -1 "$scratch/peak")
        check_result "$operation" "$name" "$output"
    else
        output=${appends_to:-/dev/null}
        start=$EPOCHREALTIME
        if ! { time "${command[@]}" >>"$output" 2>"$errors"; } 2>"$timing"; then
            fail_check "$operation" "$name" "failed: $(tail -3 "$errors")"
        fi
        end=$EPOCHREALTIME
        read -r times <"$timing"
        wall[$name]+=" $((10#${end/./} - 10#${start/./}))"
        cpu[$name]+=" $(awk -v u="${times% *}" -v s="${times#* }" \
            'BEGIN { printf "%.0f", (u + s) * 1000 }')"
    fi
    [ "$operation" = size-report ] || restore
}

median() {
    tr ' ' '\n' <<<"$*" | awk 'NF' | sort -g | awk '{ v[NR] = $1 } END {
        printf "%.6f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The value of round $2 (1-based) among the values $1.
round_value() {
    awk -v n="$2" '{ print $n }' <<<"$1"
}

# The smallest and the largest of the values, as "MIN-MAX" with $1 decimals.
value_range() {
    local decimals=$1
    shift
    tr ' ' '\n' <<<"$*" | awk 'NF' | sort -g | awk -v d="$decimals" '
        NR == 1 { low = $1 } { high = $1 } END { printf "%.*f-%.*f\n", d, low, d, high }'
}

# The library's value over the other's, round by round, from two value lists.
round_ratios() {
    local round
    for ((round = 1; round <= runs; round++)); do
        awk -v a="$(round_value "$1" "$round")" -v b="$(round_value "$2" "$round")" \
            'BEGIN { if (b > 0) printf " %.6f", a / b }'
    done
}

# The median over all rounds of the library's value over the other's, from two value lists.
median_ratio() {
    median "$(round_ratios "$1" "$2")"
}

declare -A wall cpu peak ratios_of
operation_title() {
    case "$1" in
        size-report) echo "size report" ;;
        automatic-purge) echo "automatic purge" ;;
        manual-purge) echo "manual purge, with its log" ;;
    esac
}

# Runs every command of operation $1 in turn, one check round and $runs timed rounds, each
# round starting one command further on; prints the medians and the library's ratios.
compare_operation() {
    local operation=$1 names round index name k
    read -ra names <<<"$(commands_of "$operation")"
    k=${#names[@]}
    wall=() cpu=() peak=()
    for ((round = 0; round <= runs; round++)); do
        for ((index = 0; index < k; index++)); do
            name=${names[(round + index) % k]}
            if ((round == 0)); then
                run_once "$operation" "$name" check
            else
                run_once "$operation" "$name" timed
            fi
        done
    done
    printf '%-28s %10s %15s %10s %9s %8s %12s %11s %10s\n' "$(operation_title "$operation")" \
        "wall ms" "wall range" "CPU ms" "peak MiB" "µs/entry" "lib/it wall" "wall range" \
        "lib/it CPU"
    for name in "${names[@]}"; do
        local wall_us cpu_ms wall_ratio="" cpu_ratio="" ratio_range=""
        wall_us=$(median "${wall[$name]}")
        cpu_ms=$(median "${cpu[$name]}")
        if [ "$name" != library ]; then
            ratio_range=$(value_range 2 "$(round_ratios "${wall[library]}" "${wall[$name]}")")
            wall_ratio=$(median_ratio "${wall[library]}" "${wall[$name]}")
            cpu_ratio=$(median_ratio "${cpu[library]}" "${cpu[$name]}")
            ratios_of["$operation|$fs_label|$count|$name"]=$(printf '%.2f %.2f' "$wall_ratio" \
                "$cpu_ratio")
            wall_ratio=$(printf '%.2f' "$wall_ratio")
            cpu_ratio=$(printf '%.2f' "$cpu_ratio")
        fi
        printf '  %-26s %10.1f %15s %10.0f %9.1f %8.2f %12s %11s %10s\n' "$(label_of "$name")" \
            "$(awk -v t="$wall_us" 'BEGIN { printf "%.3f", t / 1000 }')" \
            "$(value_range 1 "$(awk '{ for (i = 1; i <= NF; i++) printf " %.3f", $i / 1000 }' \
                <<<"${wall[$name]}")")" "$cpu_ms" \
            "$(awk -v k="${peak[$name]}" 'BEGIN { printf "%.3f", k / 1024 }')" \
            "$(awk -v t="$wall_us" -v n="$entries" 'BEGIN { printf "%.4f", t / n }')" \
            "$wall_ratio" "$ratio_range" "$cpu_ratio"
    done
}

load_average() {
    cut -d' ' -f1-3 /proc/loadavg
}

echo "Machine: $cores cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' \
    /proc/meminfo); load average $(load_average) (1, 5, 15 minutes) at the start, $(date -u \
    '+%Y-%m-%d %H:%M UTC')"
echo "Counts: $counts; $runs timed runs of each command; the size report's floors on" \
    "$workers threads and on 1 + $measuring_workers, the manual purge's on $removers removers"

operations="size-report automatic-purge manual-purge"
fs_labels=()
for fs_label in $file_systems; do
    prepare_file_system "$fs_label" && fs_labels+=("$fs_label")
done
echo
for fs_label in "${fs_labels[@]}"; do
    for count in $counts; do
        home="${fs_root[$fs_label]}/home-$count"
        mkdir -p "$home/Documents"
        echo "Building the fixture of $count entries on ${fs_name[$fs_label]} ..."
        restore
        echo "== ${fs_name[$fs_label]}, $count entries ($purgeable purgeable," \
            "$((total_bytes >> 30)) GiB in sparse files); load average $(load_average)"
        for operation in $operations; do
            compare_operation "$operation"
        done
        rm -rf "$home"
        echo
    done
done

echo "Medians of $runs runs, with the smallest and largest (range). lib/it: the library's time"
echo "over the command's, taken run by run (below 1: the library is faster). CPU is user + system"
echo "time of the whole process, to the millisecond; peak memory is the maximum resident set size"
echo "of the checking run. The manual purge's process ends only once its last log line is in the"
echo "log file."
echo
echo "Summary: the library's median wall and CPU ratios against each command"
for operation in $operations; do
    read -ra names <<<"$(commands_of "$operation")"
    printf '%-16s %-6s %8s' "$(operation_title "$operation" | cut -d, -f1)" "" entries
    for name in "${names[@]:1}"; do
        printf ' %11s' "$(label_of "$name" short)"
    done
    echo
    for fs_label in "${fs_labels[@]}"; do
        for count in $counts; do
            printf '%-16s %-6s %8s' "" "$fs_label" "$count"
            for name in "${names[@]:1}"; do
                printf ' %11s' "${ratios_of["$operation|$fs_label|$count|$name"]:-}"
            done
            echo
        done
    done
done
echo
echo "Load average at the end: $(load_average); $cores cores"

[ "$strace_count" = 0 ] && exit 0
[ ${#fs_labels[@]} -gt 0 ] || exit 0

# The calls of the named system calls in one "strace -c" summary $1 (all calls without names).
calls_of() {
    local summary_file=$1
    shift
    awk -v names=" $* " '
        /^-+ / { table = !table; next }
        table && (names == "  " || index(names, " " $NF " ")) { total += $4 }
        END { print total + 0 }' "$summary_file"
}

per() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b ? a / b : 0 }'
}

fs_label=${fs_labels[0]}
count=$strace_count
home="${fs_root[$fs_label]}/strace-$count"
mkdir -p "$home/Documents"
restore
stats=(newfstatat fstatat64 lstat stat statx fstat)
removals=(unlink unlinkat rmdir)
echo
echo "== system calls at $count entries on ${fs_name[$fs_label]} (strace -f -c; start-up included)"
printf '%-16s %-26s %10s %10s %12s %10s %12s\n' operation command "all/entry" "stat/entry" \
    "remove/purg." getdents64 "entries/read"
for operation in $operations; do
    read -ra names <<<"$(commands_of "$operation")"
    for name in "${names[@]}"; do
        command_for "$operation" "$name"
        summary_file="$scratch/strace-$operation-$name.txt"
        strace -f -c -o "$summary_file" "${command[@]}" >>"${appends_to:-/dev/null}"
        [ "$operation" = size-report ] || restore
        reads=$(calls_of "$summary_file" getdents64)
        printf '%-16s %-26s %10s %10s %12s %10s %12s\n' \
            "$(operation_title "$operation" | cut -d, -f1)" "$(label_of "$name")" \
            "$(per "$(calls_of "$summary_file")" "$entries")" \
            "$(per "$(calls_of "$summary_file" "${stats[@]}")" "$entries")" \
            "$(per "$(calls_of "$summary_file" "${removals[@]}")" "$purgeable")" \
            "$reads" "$(awk -v a="$entries" -v b="$reads" 'BEGIN { printf "%.0f", b ? a / b : 0 }')"
    done
done
echo
echo "stat: stat-family calls (fstat included); remove: unlink/unlinkat/rmdir per purgeable file;"
echo "a getdents64 call that returns 0 ends each listing. The library's manual purge, and the"
echo "floor with log lines, open, seek, write and close the log file once per line."
