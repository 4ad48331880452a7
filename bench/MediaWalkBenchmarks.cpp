// The size report over one media folder and one automatic-purge pass over an account at the
// limit, half of whose entries are purgeable.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchmarkFixtures.h"
#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"

namespace {

void sizeReport(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    const CacheOperations operations;
    for (auto _ : state) {
        std::string report = operations.getTotalCacheString();
        benchmark::DoNotOptimize(report);
    }
    std::string report;
    reportHeapPerEntry(state, peakHeapOf([&] { report = operations.getTotalCacheString(); }));
    if (report != operations.formatSize(static_cast<int64_t>(fixture->totalBytes()))) {
        state.SkipWithError(("the size report gave " + report).c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void automaticPurge(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (!refill(state, *fixture)) {
            return;
        }
        autoClearCache();
    }
    if (!onlyKeptEntriesRemain(state, *fixture) || !makeWhole(state, *fixture)) {
        return;
    }
    reportHeapPerEntry(state, peakHeapOf([] { autoClearCache(); }));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(sizeReport)->Apply(overEntryCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(automaticPurge)->Apply(overEntryCounts)->Unit(benchmark::kMillisecond);
