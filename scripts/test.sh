#!/usr/bin/env bash
# Installs what is missing, then builds the project and runs every test, and proves it under the
# sanitizers and the fuzzers, each stage with its preset of CMakePresets.json:
#   plain     build/           the whole suite;
#   fuzz      build-fuzz/      each fuzz target for 45 s on its corpus, built with clang 19
#                              (scripts/fuzz.sh);
#   asan      build-asan/      the whole suite under AddressSanitizer, LeakSanitizer and
#                              UndefinedBehaviorSanitizer;
#   tsan      build-tsan/      the tests labelled "concurrency" (tests/CMakeLists.txt) under
#                              ThreadSanitizer;
#   portable  build-portable/  the tests labelled "unit" and "reliability", with folders listed
#                              through fdopendir and readdir, as systems without Linux's
#                              getdents64 list them.
# Every sanitizer report ends its process with a failure (the test presets set the options), so
# the test that triggers one fails. A failing stage does not stop the later ones; the run ends
# with one line per stage, its result and its time, then the total, and fails when any stage
# failed.
set -uo pipefail
cd "$(dirname "$0")/.."

names=()
results=()
seconds=()
failed=0
started=$SECONDS

# run_stage NAME COMMAND...: runs one stage and notes its result and time.
run_stage() {
    local name=$1
    shift
    echo "==> $name: $*"
    local start=$SECONDS
    local result=passed
    if ! "$@"; then
        result=FAILED
        failed=1
    fi
    names+=("$name")
    results+=("$result")
    seconds+=($((SECONDS - start)))
}

# skip_stage NAME REASON: notes a stage that cannot run here.
skip_stage() {
    echo "==> $1: skipped, $2"
    names+=("$1")
    results+=(skipped)
    seconds+=(0)
}

duration() {
    printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

run_stage dependencies scripts/install-dependencies.sh
run_stage plain cmake --workflow --preset plain
if command -v clang++-19 >/dev/null; then
    run_stage fuzz scripts/fuzz.sh
else
    skip_stage fuzz "clang++-19 is missing"
fi
run_stage asan cmake --workflow --preset asan
run_stage tsan cmake --workflow --preset tsan
run_stage portable cmake --workflow --preset portable

echo
echo "Summary:"
for i in "${!names[@]}"; do
    printf '  %-13s %-7s %s\n' "${names[$i]}" "${results[$i]}" "$(duration "${seconds[$i]}")"
done
printf '  %-13s %-7s %s\n' total "$([ "$failed" -eq 0 ] && echo passed || echo FAILED)" \
    "$(duration $((SECONDS - started)))"
exit "$failed"
