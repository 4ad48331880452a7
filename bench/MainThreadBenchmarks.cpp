// What a person waits for on the real settings screen, and the main thread's responsiveness
// meanwhile. spinnerToSize: from presenting the screen until the "Clear Cache" row shows the
// measured size instead of its spinner. mainThreadDuringPurge: the screen's "Clear Cache" row and
// the confirmation's "OK" are tapped and the main loop runs until the progress overlay is gone
// (its time is the overlay's), while a heartbeat thread posts an item to the main queue every
// millisecond. Reported besides: the longest gap between two main-queue items that ran, the
// longest wait of a heartbeat from its posting to its running, and the time from "OK" until the
// row shows the size measured after the purge (the whole of what a person waits for). The idle
// variant runs the same heartbeat for a second with nothing else to do: the floor that the machine
// itself sets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/BenchmarkFixtures.h"
#include "bench/BenchmarkSandbox.h"
#include "bench/LogFile.h"
#include "bench/SettingsScreen.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/MainRunLoop.h"
#include "tests/support/LogQueueDrain.h"

namespace kelvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kHeartbeat{1};
constexpr std::chrono::minutes kWorkBound{5};

// The heartbeat items that have run, as the main thread saw them.
struct Heartbeats {
    Clock::time_point lastRan;
    Clock::duration longestGap{};
    Clock::duration longestWait{};

    void ran(Clock::time_point posted) {
        const Clock::time_point now = Clock::now();
        longestGap = std::max(longestGap, now - lastRan);
        longestWait = std::max(longestWait, now - posted);
        lastRan = now;
    }
};

// Posts a heartbeat to the main queue every millisecond from its own thread while it lives. A
// heartbeat's wait tells a main thread that could not run from a heartbeat thread that posted
// late.
class MainQueueProbe {
  public:
    MainQueueProbe() : heartbeats_(std::make_shared<Heartbeats>()) {
        heartbeats_->lastRan = Clock::now();
        thread_ = std::jthread([beats = heartbeats_](std::stop_token stop) {
            for (Clock::time_point next = Clock::now(); !stop.stop_requested();) {
                next += kHeartbeat;
                std::this_thread::sleep_until(next);
                dispatch_async(dispatch_get_main_queue(),
                               [beats, posted = Clock::now()] { beats->ran(posted); });
            }
        });
    }

    // Stops the heartbeat and runs the main loop until every heartbeat posted has run; gives
    // what they saw, or nullptr when they did not all run within the bound.
    std::shared_ptr<const Heartbeats> finish() {
        thread_.request_stop();
        thread_.join();
        // Queued heartbeats run before this last item: the main queue keeps its order.
        auto drained = std::make_shared<bool>(false);
        dispatch_async(dispatch_get_main_queue(), [drained] { *drained = true; });
        if (!MainRunLoop::runUntil([drained] { return *drained; }, std::chrono::seconds(10))) {
            return nullptr;
        }
        return heartbeats_;
    }

  private:
    // Shared with the queued heartbeats, which may outlive a run that gave up.
    std::shared_ptr<Heartbeats> heartbeats_;
    std::jthread thread_;
};

struct LongestSeen {
    Clock::duration gap{};
    Clock::duration wait{};

    void add(const Heartbeats& heartbeats) {
        gap = std::max(gap, heartbeats.longestGap);
        wait = std::max(wait, heartbeats.longestWait);
    }

    void report(benchmark::State& state) const {
        state.counters["longest_gap_ms"] = std::chrono::duration<double, std::milli>(gap).count();
        state.counters["longest_wait_ms"] = std::chrono::duration<double, std::milli>(wait).count();
    }
};

bool onMainThread(benchmark::State& state) {
    if (!MainRunLoop::isMainThread()) {
        state.SkipWithError("must run on the main thread");
        return false;
    }
    return true;
}

void mainThreadDuringPurge(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr || !onMainThread(state)) {
        return;
    }
    const std::string& log = BenchmarkSandbox::current().logFile();
    SettingsScreen screen;
    LongestSeen longest;
    Clock::duration untilNewSize{};
    for (auto _ : state) {
        // As a user would, wait for the row's size (measured again after each purge) first.
        if (!screen.waitForCacheSize(kWorkBound) || !makeWhole(state, *fixture) ||
            !LogQueueDrain::wait(kWorkBound) || !log_file::empty(log)) {
            state.SkipWithError("cannot reset the screen, the fixture and the log");
            return;
        }
        MainQueueProbe probe;
        const Clock::time_point start = Clock::now();
        if (!screen.confirmClearCache()) {
            state.SkipWithError("cannot tap \"Clear Cache\" and \"OK\"");
            return;
        }
        const bool purged =
            MainRunLoop::runUntil([&screen] { return !screen.showsOverlay(); }, kWorkBound);
        const Clock::time_point end = Clock::now();
        // The overlay's going reloads the row, which measures again: the person's wait ends
        // when the new size replaces the spinner.
        const bool measured = purged && screen.waitForCacheSize(kWorkBound);
        untilNewSize += Clock::now() - start;
        std::shared_ptr<const Heartbeats> heartbeats = probe.finish();
        if (!measured || heartbeats == nullptr) {
            state.SkipWithError("the overlay did not go away, or no size replaced the spinner");
            return;
        }
        longest.add(*heartbeats);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (!LogQueueDrain::wait(kWorkBound) || !onlyKeptEntriesRemain(state, *fixture)) {
        return;
    }
    longest.report(state);
    state.counters["until_new_size_ms"] =
        std::chrono::duration<double, std::milli>(untilNewSize).count() /
        static_cast<double>(state.iterations());
}

void spinnerToSize(benchmark::State& state) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr || !onMainThread(state) || !makeWhole(state, *fixture)) {
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SettingsScreen screen;
        const bool shown = screen.waitForCacheSize(kWorkBound);
        const Clock::time_point end = Clock::now();
        if (!shown) {
            state.SkipWithError("the size did not replace the spinner");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void mainThreadIdle(benchmark::State& state) {
    if (!onMainThread(state)) {
        return;
    }
    LongestSeen longest;
    for (auto _ : state) {
        MainQueueProbe probe;
        MainRunLoop::runFor(std::chrono::seconds(1));
        std::shared_ptr<const Heartbeats> heartbeats = probe.finish();
        if (heartbeats == nullptr) {
            state.SkipWithError("the heartbeats did not run");
            return;
        }
        longest.add(*heartbeats);
    }
    longest.report(state);
}

}  // namespace

BENCHMARK(mainThreadIdle)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(spinnerToSize)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(mainThreadDuringPurge)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace kelvane
