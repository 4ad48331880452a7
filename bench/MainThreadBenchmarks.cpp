// Main-thread responsiveness while a 100,000-file purge runs from the settings screen: the
// purge runs on the default global queue and comes back through the main queue, as the screen's
// "OK" handler does it, while a heartbeat thread posts an item to the main queue every
// millisecond. Reported: the longest gap between two main-queue items that ran, and the longest
// wait of a heartbeat from its posting to its running. The idle variant runs the same heartbeat
// while the background work only sleeps for a second: the floor that the machine itself sets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "bench/BenchmarkFixtures.h"
#include "bench/BenchmarkSandbox.h"
#include "bench/LogFile.h"
#include "core/CacheOperations.h"
#include "log/LogQueue.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/MainRunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kHeartbeat{1};
constexpr std::chrono::minutes kWorkBound{5};

// The main-queue items that have run, as the main thread sees them. A heartbeat's wait tells a
// main thread that could not run from a heartbeat thread that posted late.
struct MainQueueGaps {
    Clock::time_point lastItem;
    Clock::duration longest{};
    Clock::duration longestWait{};

    void itemRan() {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - lastItem);
        lastItem = now;
    }

    void heartbeatRan(Clock::time_point posted) {
        itemRan();
        longestWait = std::max(longestWait, lastItem - posted);
    }
};

// Runs `work` on the default global queue and its finishing step on the main queue, while the
// main run loop serves the heartbeat; gives what the main thread saw, or none when the work did
// not come back within the bound.
std::shared_ptr<MainQueueGaps> gapsWhile(std::function<void()> work) {
    // Shared with the queued items, which may outlive a run that gave up.
    auto gaps = std::make_shared<MainQueueGaps>();
    auto finished = std::make_shared<bool>(false);
    std::jthread heartbeat([gaps](std::stop_token stop) {
        for (Clock::time_point next = Clock::now(); !stop.stop_requested();) {
            next += kHeartbeat;
            std::this_thread::sleep_until(next);
            dispatch_async(dispatch_get_main_queue(),
                           [gaps, posted = Clock::now()] { gaps->heartbeatRan(posted); });
        }
    });
    gaps->lastItem = Clock::now();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [work = std::move(work), gaps, finished] {
                       work();
                       dispatch_async(dispatch_get_main_queue(), [gaps, finished] {
                           gaps->itemRan();
                           *finished = true;
                       });
                   });
    const bool cameBack = MainRunLoop::runUntil([finished] { return *finished; }, kWorkBound);
    heartbeat.request_stop();
    heartbeat.join();
    // Heartbeats still queued run before this last item: the main queue keeps its order.
    auto drained = std::make_shared<bool>(false);
    dispatch_async(dispatch_get_main_queue(), [drained] { *drained = true; });
    if (!cameBack ||
        !MainRunLoop::runUntil([drained] { return *drained; }, std::chrono::seconds(10))) {
        return nullptr;
    }
    return gaps;
}

void reportGaps(benchmark::State& state, Clock::duration gap, Clock::duration wait) {
    state.counters["longest_gap_ms"] = std::chrono::duration<double, std::milli>(gap).count();
    state.counters["longest_wait_ms"] = std::chrono::duration<double, std::milli>(wait).count();
}

void mainThreadDuringPurge(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    if (!MainRunLoop::isMainThread()) {
        state.SkipWithError("must run on the main thread");
        return;
    }
    const std::string& log = BenchmarkSandbox::current().logFile();
    auto operations = std::make_shared<const CacheOperations>();
    Clock::duration longestGap{};
    Clock::duration longestWait{};
    for (auto _ : state) {
        if (!makeWhole(state, *fixture) || !waitForLogQueue(kWorkBound) || !log_file::empty(log)) {
            state.SkipWithError("cannot reset the fixture and the log");
            return;
        }
        const Clock::time_point start = Clock::now();
        std::shared_ptr<MainQueueGaps> gaps = gapsWhile([operations] { operations->clearCache(); });
        const Clock::time_point end = Clock::now();
        if (!gaps) {
            state.SkipWithError("the purge did not come back to the main queue");
            return;
        }
        longestGap = std::max(longestGap, gaps->longest);
        longestWait = std::max(longestWait, gaps->longestWait);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (!waitForLogQueue(kWorkBound) || !onlyKeptEntriesRemain(state, *fixture)) {
        return;
    }
    reportGaps(state, longestGap, longestWait);
}

void mainThreadIdle(benchmark::State& state) {
    if (!MainRunLoop::isMainThread()) {
        state.SkipWithError("must run on the main thread");
        return;
    }
    Clock::duration longestGap{};
    Clock::duration longestWait{};
    for (auto _ : state) {
        std::shared_ptr<MainQueueGaps> gaps =
            gapsWhile([] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
        if (!gaps) {
            state.SkipWithError("the work did not come back to the main queue");
            return;
        }
        longestGap = std::max(longestGap, gaps->longest);
        longestWait = std::max(longestWait, gaps->longestWait);
    }
    reportGaps(state, longestGap, longestWait);
}

}  // namespace

BENCHMARK(mainThreadIdle)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mainThreadDuringPurge)
    ->Arg(100'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
