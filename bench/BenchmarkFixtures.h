#pragma once

// What the benchmarks share: the entry counts they run at, taking a fixture into use, and
// measuring the heap an operation holds.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "bench/HeapUsage.h"
#include "bench/MediaFixture.h"

namespace kelvane {

// Registers the entry counts 1,000, 10,000, 100,000 and 1,000,000 and fits the cost against N.
void overEntryCounts(benchmark::internal::Benchmark* benchmark);

// The filled fixture of state.range(0) entries as the host's home; nullptr after marking the
// benchmark as failed.
const MediaFixture* fixtureFor(benchmark::State& state);

// Makes a purged fixture whole again; false after marking the benchmark as failed. `refill`
// does it inside the timed loop, with the clock stopped.
bool makeWhole(benchmark::State& state, const MediaFixture& fixture);
bool refill(benchmark::State& state, const MediaFixture& fixture);

// Whether the media folder holds exactly the entries that are not purgeable; marks the
// benchmark as failed when not.
bool onlyKeptEntriesRemain(benchmark::State& state, const MediaFixture& fixture);

// The most heap that one run of `operation` holds at once beyond what was held before.
template <typename Operation>
std::size_t peakHeapOf(Operation&& operation);

// Reports the heap that one run of an operation holds, in bytes per media entry.
void reportHeapPerEntry(benchmark::State& state, std::size_t peakBytes);

template <typename Operation>
std::size_t peakHeapOf(Operation&& operation) {
    const std::size_t before = heap_usage::current();
    heap_usage::resetPeak();
    operation();
    return heap_usage::peak() - before;
}

}  // namespace kelvane
