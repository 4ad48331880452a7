// customLog on the caller's thread, time per call, and the log's throughput, lines per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchmarkSandbox.h"
#include "bench/LogFile.h"
#include "log/DiagnosticLog.h"
#include "tests/support/LogQueueDrain.h"

namespace kelvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::minutes kLogDrainBound{5};

// A removal line as the manual purge writes it, with a path as long as a device's.
const std::string kRemovedPath =
    "/var/mobile/Containers/Data/Application/2F6C1D0E-8B7A-4C3D-9E2F-1A0B9C8D7E6F/Documents/"
    "telegram-data/account-8219073614523889167/postbox/media/"
    "telegram-cloud-document-2-5379768839436977353";

bool startWithEmptyLog(benchmark::State& state) {
    if (!LogQueueDrain::wait(kLogDrainBound) ||
        !log_file::empty(BenchmarkSandbox::current().logFile())) {
        state.SkipWithError("cannot start from an empty, drained log");
        return false;
    }
    return true;
}

double nanoseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::nano>(duration).count();
}

// Time per call on the caller's thread. Argument 0: calls back to back, so the log queue is
// always busy; otherwise one call every that many microseconds, about the pace of the manual
// purge's removals, so that the queue has usually drained and must be woken up again.
void customLogCall(benchmark::State& state) {
    if (!startWithEmptyLog(state)) {
        return;
    }
    const auto pace = std::chrono::microseconds(state.range(0));
    std::vector<double> calls;
    calls.reserve(static_cast<std::size_t>(state.max_iterations));
    Clock::time_point next = Clock::now();
    for (auto _ : state) {
        while (Clock::now() < next) {
        }
        const Clock::time_point start = Clock::now();
        customLog("Deleted: %@", kRemovedPath.c_str());
        const Clock::time_point end = Clock::now();
        calls.push_back(nanoseconds(end - start));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        next = start + pace;
    }
    if (!LogQueueDrain::wait(kLogDrainBound)) {
        state.SkipWithError("the log did not drain");
        return;
    }
    const log_file::Lines lines =
        log_file::linesSaying(BenchmarkSandbox::current().logFile(), " - Deleted: ");
    if (lines.count != calls.size() || !lines.allSay) {
        state.SkipWithError("the log does not hold every line");
        return;
    }
    std::sort(calls.begin(), calls.end());
    state.counters["median_ns"] = calls[calls.size() / 2];
    state.counters["p99_ns"] = calls[calls.size() * 99 / 100];
}

// Lines per second from the first call until the last line is in the file.
void logThroughput(benchmark::State& state) {
    if (!startWithEmptyLog(state)) {
        return;
    }
    const int64_t linesPerBatch = state.range(0);
    for (auto _ : state) {
        for (int64_t line = 0; line < linesPerBatch; ++line) {
            customLog("Deleted: %@", kRemovedPath.c_str());
        }
        if (!LogQueueDrain::wait(kLogDrainBound)) {
            state.SkipWithError("the log did not drain");
            return;
        }
    }
    const log_file::Lines lines =
        log_file::linesSaying(BenchmarkSandbox::current().logFile(), " - Deleted: ");
    if (static_cast<int64_t>(lines.count) != state.iterations() * linesPerBatch || !lines.allSay) {
        state.SkipWithError("the log does not hold every line");
        return;
    }
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * linesPerBatch), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(customLogCall)
    ->ArgName("pace_us")
    ->Arg(0)
    ->Arg(20)
    ->Iterations(50'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(logThroughput)
    ->ArgName("lines")
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace kelvane
