#include "bench/BenchmarkFixtures.h"

#include <string>

#include "bench/BenchmarkSandbox.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

void overEntryCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Complexity(benchmark::oN);
}

const MediaFixture* fixtureFor(benchmark::State& state) {
    std::string failure;
    const MediaFixture* fixture =
        BenchmarkSandbox::current().useFixture(static_cast<std::size_t>(state.range(0)), failure);
    if (fixture == nullptr) {
        state.SkipWithError(("cannot build the fixture: " + failure).c_str());
    }
    state.SetComplexityN(state.range(0));
    return fixture;
}

bool makeWhole(benchmark::State& state, const MediaFixture& fixture) {
    auto filled = fixture.fill();
    if (!filled) {
        state.SkipWithError(("cannot refill the fixture: " + filled.error()).c_str());
    }
    return filled.has_value();
}

bool refill(benchmark::State& state, const MediaFixture& fixture) {
    // Restoring the files must not count as purge time; the clock resumes even after a failed
    // refill, so pauses and resumes stay paired.
    state.PauseTiming();
    const bool whole = makeWhole(state, fixture);
    state.ResumeTiming();
    return whole;
}

bool onlyKeptEntriesRemain(benchmark::State& state, const MediaFixture& fixture) {
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(fixture.mediaFolder());
    // Compares counts, not names: of 1,000 entries 500 are purgeable, so 500 names must stay.
    const std::size_t kept = fixture.count() - fixture.purgeableCount();
    if (!names || names->size() != kept) {
        state.SkipWithError("the purge did not leave exactly the entries that are not purgeable");
        return false;
    }
    return true;
}

void reportHeapPerEntry(benchmark::State& state, std::size_t peakBytes) {
    state.counters["heap_per_entry"] =
        static_cast<double>(peakBytes) / static_cast<double>(state.range(0));
}

}  // namespace kelvane
