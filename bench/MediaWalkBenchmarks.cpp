// The size report over one media folder, one automatic-purge pass over an account at the limit,
// half of whose entries are purgeable, and one listing batch measured on one thread or with the
// size report's workers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkFixtures.h"
#include "bench/BenchmarkSandbox.h"
#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "core/MediaMeasurement.h"
#include "core/MediaMeasurementPipeline.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

namespace {

// The folder whose batches measureBatch takes its names from.
constexpr std::size_t kBatchFixtureEntries = 10'000;

void sizeReport(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    const CacheOperations operations;
    for (auto _ : state) {
        CacheSizeReport report = operations.reportCacheSize();
        benchmark::DoNotOptimize(report);
    }
    CacheSizeReport report = CacheSizeReport::baseUnreadable();
    reportHeapPerEntry(state, peakHeapOf([&] { report = operations.reportCacheSize(); }));
    if (report != CacheSizeReport::measured(fixture->totalBytes())) {
        state.SkipWithError("the size report did not measure the whole fixture");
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

// The first range(0) names of a media folder measured as one batch: on the calling thread alone
// (range(1) 0) or as the size report measures a media folder's first batch, with the
// high-priority queue's workers (range(1) 1), which a batch of fewer than
// kParallelMeasuringThreshold entries does not wake. Where the workers become faster is where
// that threshold belongs.
void measureBatch(benchmark::State& state) {
    std::string failure;
    const MediaFixture* fixture =
        BenchmarkSandbox::current().useFixture(kBatchFixtureEntries, failure);
    if (fixture == nullptr) {
        state.SkipWithError(("cannot build the fixture: " + failure).c_str());
        return;
    }
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    auto media = files->openFolderAtPath(fixture->mediaFolder());
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> names;
    if (media) {
        names = files->contentsOfFolder(*media).value_or(std::vector<std::string>{});
    }
    if (names.size() < count) {
        state.SkipWithError("cannot list the fixture's media folder");
        return;
    }
    const std::vector<EntryName> batch(names.begin(), names.begin() + static_cast<long>(count));
    const dispatch_queue_t workers = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
    uint64_t total = 0;
    auto add = [&total](EntryName, const auto& attributes) {
        total += attributes ? attributes->fileSize.value_or(0) : 0;
    };
    for (auto _ : state) {
        if (state.range(1) == 0) {
            measureOnThisThread(*files, *media, batch, add);
        } else {
            MediaMeasurementPipeline pipeline(*files, *media, workers);
            pipeline.add(batch, add);
            pipeline.finish(add);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(measureBatch)
    ->ArgNames({"entries", "workers"})
    ->ArgsProduct({{16, 32, 64, 128, 256, 512, 1024, 4096}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(sizeReport)->Apply(overEntryCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(automaticPurge)->Apply(overEntryCounts)->Unit(benchmark::kMillisecond);

}  // namespace kelvane
