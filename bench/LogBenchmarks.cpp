// customLog on the caller's thread, time per call, the log's throughput, lines per second, and
// the log viewer opened on a large log: the time it takes on the main thread and the memory it
// holds beside the text it shows.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchmarkSandbox.h"
#include "bench/HeapUsage.h"
#include "bench/LogFile.h"
#include "log/DiagnosticLog.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/LogQueueDrain.h"
#include "ui/Zemry.h"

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

// The floor of logThroughput: the same lines appended to the same file on this thread, each
// with its own open, fstat, write and close and nothing else (no queue, no formatting, the
// timestamp fixed).
void logThroughputFloor(benchmark::State& state) {
    if (!startWithEmptyLog(state)) {
        return;
    }
    const std::string& path = BenchmarkSandbox::current().logFile();
    const std::string line = "2026-12-24 10:00:00 - Deleted: " + kRemovedPath + "\n";
    const int64_t linesPerBatch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < linesPerBatch; ++i) {
            const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
            struct stat status {};
            if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
                ::write(file, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                state.SkipWithError("cannot append to the log");
            }
            ::close(file);
        }
    }
    state.counters["lines_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * linesPerBatch), benchmark::Counter::kIsRate);
    if (!log_file::empty(path)) {
        state.SkipWithError("cannot empty the log");
    }
}

// Fills the log file with `bytes` of removal lines.
bool writeLog(const std::string& path, std::size_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const std::string line = "2026-12-24 10:00:00 - Deleted: " + kRemovedPath + "\n";
    for (std::size_t written = 0; written < bytes; written += line.size()) {
        std::fputs(line.c_str(), file);
    }
    return std::fclose(file) == 0;
}

// "Check Debug Logs" on a log of the given size in MiB: the time showDebugLogs takes on the main
// thread, and the most the heap held beyond what it held before, while the viewer is built and
// the window described as a host draws it, per byte of the text shown.
void logViewer(benchmark::State& state) {
    if (!MainRunLoop::isMainThread()) {
        state.SkipWithError("must run on the main thread");
        return;
    }
    const std::string& path = BenchmarkSandbox::current().logFile();
    if (!LogQueueDrain::wait(kLogDrainBound) ||
        !writeLog(path, static_cast<std::size_t>(state.range(0)) << 20)) {
        state.SkipWithError("cannot write the log");
        return;
    }
    auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    auto root = UIViewController::make();
    auto settings = Zemry::make();
    auto navigation = UINavigationController::make(settings);
    window->setRootViewController(root);
    window->makeKeyWindow();
    root->presentViewController(navigation, false, nullptr);

    double heapPerShownByte = 0;
    for (auto _ : state) {
        const std::size_t before = heap_usage::current();
        heap_usage::resetPeak();
        settings->showDebugLogs();
        state.PauseTiming();
        const ScreenNode shown = window->describeScreen();
        const ScreenNode* text = shown.findKind("UITextView");
        const std::size_t shownBytes = text != nullptr && text->body ? text->body->size() : 0;
        heapPerShownByte = static_cast<double>(heap_usage::peak() - before) /
                           static_cast<double>(std::max<std::size_t>(shownBytes, 1));
        (void)navigation->popViewControllerAnimated(false);
        state.ResumeTiming();
    }
    root->dismissViewControllerAnimated(false, nullptr);
    state.counters["heap_per_shown_byte"] = heapPerShownByte;
    if (!log_file::empty(path)) {
        state.SkipWithError("cannot empty the log");
    }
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
BENCHMARK(logThroughputFloor)
    ->ArgName("lines")
    ->Arg(10'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(logViewer)->ArgName("log_mb")->Arg(200)->Iterations(5)->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace kelvane
