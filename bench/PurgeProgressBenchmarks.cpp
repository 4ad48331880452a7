// What kelvane-sim's progress line costs the purges it follows: each iteration runs the same
// purge twice over the same fixture, made whole before each, once alone and once while the sim's
// status thread (CacheMonitor) follows it as it does in the app: counting the purgeable names
// left twice a second, looking for background work in /proc, and, for Clear Cache, reading the
// log's new lines. The two runs alternate, which goes first too, so both see the same machine;
// the counters give the medians of each and how much slower the followed one was.
//
//   purgeProgress/automatic/N   autoClearCache on the background queue, as the tweak runs it
//   purgeProgress/manual/N      clearCache on the default queue, until it returns

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/BenchmarkFixtures.h"
#include "bench/BenchmarkSandbox.h"
#include "bench/LogFile.h"
#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/HostProcess.h"
#include "sim/CacheMonitor.h"
#include "tests/support/LogQueueDrain.h"

namespace kelvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::minutes kLogDrainBound{5};
// The monitor's pause between rounds in the app's terminal front end.
constexpr std::chrono::milliseconds kAppPause{1000};

enum class Purge { Automatic, Manual };

// Runs `work` on the global queue of `priority` and waits for it, as the app's purges run.
double secondsOnQueue(long priority, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    double seconds = 0;
    dispatch_async(dispatch_get_global_queue(priority, 0), [&] {
        const Clock::time_point start = Clock::now();
        work();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::lock_guard lock(mutex);
        seconds = elapsed;
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    return seconds;
}

double runPurge(Purge purge) {
    if (purge == Purge::Automatic) {
        return secondsOnQueue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, autoClearCache);
    }
    const double seconds =
        secondsOnQueue(DISPATCH_QUEUE_PRIORITY_DEFAULT, [] { CacheOperations().clearCache(); });
    (void)LogQueueDrain::wait(kLogDrainBound);
    return seconds;
}

// The same purge, followed by the status thread as kelvane-sim follows it.
double runFollowedPurge(Purge purge, const std::string& logFile) {
    CacheMonitor monitor(HostProcess::current(), kAppPause);
    monitor.setLogPath(logFile);
    if (!monitor.start()) {
        return 0;
    }
    // The first round walks the fixture, as the app's does before the tweak loads.
    while (!monitor.latest()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (purge == Purge::Automatic) {
        monitor.setAutomaticPurgeDue(MainRunLoop::Clock::now());
    } else {
        monitor.setManualPurgeShown(true);
    }
    const double seconds = runPurge(purge);
    monitor.setManualPurgeShown(false);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void purgeProgress(benchmark::State& state, Purge purge) {
    const MediaFixture* fixture = fixtureFor(state);
    if (fixture == nullptr) {
        return;
    }
    const std::string& log = BenchmarkSandbox::current().logFile();
    std::vector<double> alone;
    std::vector<double> followed;
    bool followedFirst = false;
    for (auto _ : state) {
        for (const bool follow : {followedFirst, !followedFirst}) {
            if (!makeWhole(state, *fixture) || !log_file::empty(log)) {
                state.SkipWithError("cannot make the fixture whole or empty the log");
                return;
            }
            (follow ? followed : alone)
                .push_back(follow ? runFollowedPurge(purge, log) : runPurge(purge));
            if (!onlyKeptEntriesRemain(state, *fixture)) {
                return;
            }
        }
        followedFirst = !followedFirst;
        state.SetIterationTime(followed.back());
    }
    state.counters["alone_ms"] = median(alone) * 1000;
    state.counters["followed_ms"] = median(followed) * 1000;
    state.counters["slower_percent"] = (median(followed) / median(alone) - 1) * 100;
}

}  // namespace

BENCHMARK_CAPTURE(purgeProgress, automatic, Purge::Automatic)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(purgeProgress, manual, Purge::Manual)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace kelvane
