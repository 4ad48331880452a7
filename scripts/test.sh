#!/usr/bin/env bash
# Builds the project and runs every test, then proves it under the sanitizers and the fuzzers:
#   build/       the plain build and the whole suite;
#   build-fuzz/  each fuzz target for a bounded time (scripts/fuzz.sh), when clang is there;
#   build-asan/  the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer;
#   build-tsan/  the tests labelled "concurrency" (tests/CMakeLists.txt) under ThreadSanitizer.
# Any failing test and any sanitizer report fails the run. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

if command -v clang++-19 >/dev/null; then
    scripts/fuzz.sh
else
    echo "clang++-19 is missing: the fuzz targets are not run"
fi

# Every report ends the process with a failure: ASan and UBSan halt on the first one (the build
# also has -fno-sanitize-recover), LeakSanitizer reports at exit, TSan halts on the first race.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

sanitized=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_BENCHMARKS=OFF)
cmake -S . -B build-asan "${sanitized[@]}" -DKELVANE_SANITIZE=address
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300

cmake -S . -B build-tsan "${sanitized[@]}" -DKELVANE_SANITIZE=thread
cmake --build build-tsan -j "$jobs" --target concurrency_tests
ctest --test-dir build-tsan -L concurrency -j "$jobs" --output-on-failure --timeout 300
