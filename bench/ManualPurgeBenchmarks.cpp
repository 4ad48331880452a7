// The manual purge with its logging, over an account half of whose entries are purgeable: timed
// until clearCache returns, and until its last log line is in the log file.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchmarkFixtures.h"
#include "bench/BenchmarkSandbox.h"
#include "bench/LogFile.h"
#include "core/CacheOperations.h"
#include "tests/support/LogQueueDrain.h"

namespace kelvane {

namespace {

using Clock = std::chrono::steady_clock;

// A log that has not drained after this long is stuck, not slow.
constexpr std::chrono::minutes kLogDrainBound{5};

enum class Until { Returned, LastLineWritten };

void manualPurge(benchmark::State& state, Until until) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    const std::string& log = BenchmarkSandbox::current().logFile();
    const CacheOperations operations;
    for (auto _ : state) {
        if (!makeWhole(state, *fixture)) {
            return;
        }
        if (!log_file::empty(log)) {
            state.SkipWithError("cannot empty the log file");
            return;
        }
        const Clock::time_point start = Clock::now();
        operations.clearCache();
        const Clock::time_point returned = Clock::now();
        if (!LogQueueDrain::wait(kLogDrainBound)) {
            state.SkipWithError("the log did not drain");
            return;
        }
        const Clock::time_point logged = Clock::now();
        state.SetIterationTime(
            std::chrono::duration<double>((until == Until::Returned ? returned : logged) - start)
                .count());
    }
    const log_file::Lines lines = log_file::linesSaying(log, " - Deleted: ");
    if (!onlyKeptEntriesRemain(state, *fixture) || lines.count != fixture->purgeableCount() ||
        !lines.allSay) {
        state.SkipWithError("the log does not hold one \"Deleted\" line per purgeable file");
        return;
    }
    // The heap held at once, lines waiting for the log included.
    if (!makeWhole(state, *fixture)) {
        return;
    }
    reportHeapPerEntry(state, peakHeapOf([&] {
                           operations.clearCache();
                           (void)LogQueueDrain::wait(kLogDrainBound);
                       }));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture->purgeableCount()));
}

}  // namespace

BENCHMARK_CAPTURE(manualPurge, untilReturned, Until::Returned)
    ->Apply(overEntryCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(manualPurge, untilLastLine, Until::LastLineWritten)
    ->Apply(overEntryCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace kelvane
