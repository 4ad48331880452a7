// The benchmark program: runs the benchmarks inside one sandbox that goes when they are done.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/BenchmarkSandbox.h"

using namespace kelvane;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    BenchmarkSandbox sandbox;
    if (!sandbox.ready()) {
        std::fprintf(stderr, "%s: cannot create the benchmark sandbox\n", argv[0]);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
