// kelvane-sim driven in a pseudo-terminal as a person drives it, and `less` on the same log:
//   sim/keyToScreen/entries:N   a focus move in the settings screen, from the key to the last
//                               byte drawn, with N media entries to measure for the status lines
//   sim|less/idleCpu/log_mb:100 the CPU used, over 30 s, with a 100 MB log open and nothing done
//   sim/idleCpu/entries:N       the same at the start screen, with N media entries
//   sim|less/pageDown/log_mb:100, sim|less/end/log_mb:100
//                               PgDn and End in that log, from the key to the last byte drawn
//   sim|less/search/log_mb:100  Enter after "/" and a text found near the end of that log, from
//                               the top: until the first byte (the footer saying it searches)
//                               and until the match is drawn
//   sim/openLog/log_mb:100      Enter on "Check Debug Logs": until the log is drawn
//   sim/start/entries:N         from the start of kelvane-sim to its first screen, and to the
//                               status lines with the account measured
// Times are manual: only the answer to the key is timed, not the waits between keys. The program
// under test is the kelvane-sim of this build, or the one KELVANE_SIM_UNDER_TEST names.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "bench/MediaFixture.h"
#include "bench/PtySession.h"
#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 30;
constexpr std::size_t kCacheEntries = 300'000;
constexpr std::size_t kDemoEntries = 400;
constexpr uint64_t kLogBytes = 100'000'000;
constexpr auto kIdleMeasured = 30s;
// The last byte of an answer is the one before a pause this long.
constexpr auto kAnswerGap = 20ms;

// The keys as an xterm in keypad mode sends them.
const std::string kDown = "\x1bOB";
const std::string kUp = "\x1bOA";
const std::string kPageDown = "\x1b[6~";
const std::string kHome = "\x1bOH";
const std::string kEnd = "\x1bOF";

const std::vector<std::string> kTerminal = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

std::string simUnderTest() {
    const char* chosen = std::getenv("KELVANE_SIM_UNDER_TEST");
    return chosen != nullptr && *chosen != '\0' ? chosen : KELVANE_SIM;
}

std::string programOnPath(const std::string& name) {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// A line of the log as the manual purge writes them.
std::string logLine(uint64_t number) {
    return "2026-12-22 10:00:00 - Deleted: /var/mobile/Containers/Data/Application/"
           "3F2504E0-4F89-11D3-9A0C-0305E82C3301/Documents/telegram-data/account-"
           "2847150984731820123/postbox/media/telegram-cloud-document-2-" +
           std::to_string(number) + "\n";
}

// The homes the benchmarks run in, made on first use and removed when the program ends.
class SimFixtures {
  public:
    static SimFixtures& shared() {
        static SimFixtures fixtures;
        return fixtures;
    }

    // A home whose one account holds `entries` media entries, with a stored limit that the
    // automatic purge reads as above every total, so nothing is removed while it is measured.
    const std::string& cacheHome(std::size_t entries) {
        std::string& home = cacheHomes_[entries];
        if (home.empty()) {
            home = root_.path() + "/cache-" + std::to_string(entries);
            if (!MediaFixture(home, entries).fill() || !storeLimit(home, -1)) {
                home.clear();
            }
        }
        return home;
    }

    // A home whose log file holds 100 MB of lines.
    const std::string& logHome() {
        if (logHome_.empty()) {
            logHome_ = root_.path() + "/log";
            std::filesystem::create_directories(logHome_ + "/Documents");
            const int file = ::open((logHome_ + "/Documents/zemryLogs.txt").c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            std::string chunk;
            uint64_t written = 0;
            for (uint64_t number = 1; written < kLogBytes; ++number) {
                chunk += logLine(number);
                if (chunk.size() > (1 << 20)) {
                    written += static_cast<uint64_t>(::write(file, chunk.data(), chunk.size()));
                    chunk.clear();
                }
            }
            ::close(file);
        }
        return logHome_;
    }

  private:
    static bool storeLimit(const std::string& home, int64_t limit) {
        HostProcessDescription host;
        host.homeFolder = home;
        host.bundleIdentifier = "ph.telegra.Telegraph";
        HostProcess::set(host);
        NSUserDefaults::standardUserDefaults()->setInteger(limit, "maxCacheLimit");
        return NSUserDefaults::standardUserDefaults()->synchronize();
    }

    TemporaryFolder root_{"kelvane-bench"};
    std::map<std::size_t, std::string> cacheHomes_;
    std::string logHome_;
};

std::unique_ptr<PtySession> startSim(benchmark::State& state, const std::string& home) {
    if (home.empty()) {
        state.SkipWithError("the fixture could not be made");
        return nullptr;
    }
    auto session = std::make_unique<PtySession>(
        std::vector<std::string>{simUnderTest(), "--home", home}, kTerminal, kColumns, kRows);
    if (!session->started() || !session->waitFor("Media", 60s)) {
        state.SkipWithError("kelvane-sim did not start");
        return nullptr;
    }
    return session;
}

bool openSettings(PtySession& session) {
    session.forget();
    session.send("f");
    return session.waitFor("Max Cache Size", 10s);
}

// Opens the log viewer from the settings screen: the third row, then Enter.
bool openLog(PtySession& session) {
    if (!openSettings(session) || !session.settle(300ms, 60s)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        session.send(kDown);
        session.settle(100ms, 5s);
    }
    session.forget();
    session.send("\r");
    return session.waitFor("Debug Logs", 120s) && session.settle(1s, 120s);
}

// kelvane-sim on the 100 MB log, with the log viewer open.
std::unique_ptr<PtySession> startSimInLogViewer(benchmark::State& state) {
    std::unique_ptr<PtySession> session = startSim(state, SimFixtures::shared().logHome());
    if (session != nullptr && !openLog(*session)) {
        state.SkipWithError("the log viewer did not open");
        return nullptr;
    }
    return session;
}

// less on the 100 MB log.
std::unique_ptr<PtySession> startLess(benchmark::State& state) {
    const std::string file = SimFixtures::shared().logHome() + "/Documents/zemryLogs.txt";
    const std::string less = programOnPath("less");
    if (less.empty()) {
        state.SkipWithError("less is not installed");
        return nullptr;
    }
    std::vector<std::string> environment = kTerminal;
    environment.insert(environment.end(), {"LESS=", "LESSOPEN=", "LESSCLOSE=", "LESSHISTFILE=-"});
    auto session = std::make_unique<PtySession>(std::vector<std::string>{less, file}, environment,
                                                kColumns, kRows);
    // Its first prompt names the file.
    if (!session->started() || !session->waitFor("zemryLogs.txt", 60s) ||
        !session->settle(500ms, 60s)) {
        state.SkipWithError("less did not start");
        return nullptr;
    }
    return session;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the answer to each key: before each, `before` is sent (untimed) and the screen settles.
void timeKeys(benchmark::State& state, PtySession& session, const std::vector<std::string>& keys,
              const std::string& before) {
    std::vector<double> first;
    std::vector<double> complete;
    std::size_t next = 0;
    for (auto _ : state) {
        if (!before.empty()) {
            session.send(before);
        }
        session.settle(150ms, 10s);
        const std::optional<PtySession::Response> answer =
            session.respond(keys[next++ % keys.size()], kAnswerGap, 10s);
        if (!answer) {
            state.SkipWithError("nothing was drawn after the key");
            break;
        }
        state.SetIterationTime(answer->completeSeconds);
        first.push_back(answer->firstByteSeconds * 1000);
        complete.push_back(answer->completeSeconds * 1000);
    }
    state.counters["first_byte_ms"] = median(first);
    state.counters["median_ms"] = median(complete);
    state.counters["max_ms"] =
        complete.empty() ? 0 : *std::max_element(complete.begin(), complete.end());
}

void measureIdle(benchmark::State& state, PtySession& session) {
    for (auto _ : state) {
        const double before = session.cpuSeconds();
        const auto start = PtySession::Clock::now();
        // Whatever it draws meanwhile is read, as a terminal would.
        session.settle(kIdleMeasured + 1s, kIdleMeasured);
        const double elapsed =
            std::chrono::duration<double>(PtySession::Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        state.counters["cpu_percent"] = (session.cpuSeconds() - before) / elapsed * 100;
    }
}

void simKeyToScreen(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<PtySession> session = startSim(state, SimFixtures::shared().cacheHome(entries));
    if (session == nullptr) {
        return;
    }
    if (!openSettings(*session)) {
        state.SkipWithError("the settings screen did not open");
        return;
    }
    // The size report has come when the row's spinner stops.
    session->settle(500ms, 60s);
    timeKeys(state, *session, {kDown, kUp}, "");
}

void simIdleCpu(benchmark::State& state) {
    if (std::unique_ptr<PtySession> session = startSimInLogViewer(state)) {
        measureIdle(state, *session);
    }
}

// Idle with a large cache: the status lines' rounds go on, the walks do not.
void simIdleCpuWithCache(benchmark::State& state) {
    const auto entries = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<PtySession> session = startSim(state, SimFixtures::shared().cacheHome(entries));
    if (session == nullptr) {
        return;
    }
    if (!session->waitFor(" entries", 60s) || !session->settle(2s, 60s)) {
        state.SkipWithError("the cache was not measured");
        return;
    }
    measureIdle(state, *session);
}

void lessIdleCpu(benchmark::State& state) {
    if (std::unique_ptr<PtySession> session = startLess(state)) {
        measureIdle(state, *session);
    }
}

void simLogKey(benchmark::State& state, const std::string& key, const std::string& before) {
    if (std::unique_ptr<PtySession> session = startSimInLogViewer(state)) {
        timeKeys(state, *session, {key}, before);
    }
}

void lessLogKey(benchmark::State& state, const std::string& key, const std::string& before) {
    if (std::unique_ptr<PtySession> session = startLess(state)) {
        timeKeys(state, *session, {key}, before);
    }
}

// A text in one line near the end of the log: the search goes through nearly all of it.
std::string nearTheEnd() {
    uint64_t lines = 0;
    for (uint64_t written = 0; written < kLogBytes; written += logLine(lines + 1).size()) {
        ++lines;
    }
    return "telegram-cloud-document-2-" + std::to_string(lines - 100);
}

void simSearch(benchmark::State& state) {
    if (std::unique_ptr<PtySession> session = startSimInLogViewer(state)) {
        timeKeys(state, *session, {"\r"}, "g/" + nearTheEnd());
    }
}
void lessSearch(benchmark::State& state) {
    if (std::unique_ptr<PtySession> session = startLess(state)) {
        timeKeys(state, *session, {"\r"}, "g/" + nearTheEnd());
    }
}

void simOpenLog(benchmark::State& state) {
    std::unique_ptr<PtySession> session = startSimInLogViewer(state);
    if (session == nullptr) {
        return;
    }
    // Back to the settings screen, whose focus stays on the logs' row, before each Enter.
    timeKeys(state, *session, {"\r"}, "q");
}

void simStart(benchmark::State& state) {
    const std::string& home =
        SimFixtures::shared().cacheHome(static_cast<std::size_t>(state.range(0)));
    if (home.empty()) {
        state.SkipWithError("the fixture could not be made");
        return;
    }
    std::vector<double> firstScreen;
    std::vector<double> measured;
    for (auto _ : state) {
        const auto start = PtySession::Clock::now();
        PtySession session({simUnderTest(), "--home", home}, kTerminal, kColumns, kRows);
        if (!session.started() || !session.waitFor("Media   ", 60s)) {
            state.SkipWithError("kelvane-sim did not start");
            return;
        }
        firstScreen.push_back(
            std::chrono::duration<double>(PtySession::Clock::now() - start).count() * 1000);
        if (!session.waitFor(" entries", 60s)) {
            state.SkipWithError("the cache was not measured");
            return;
        }
        measured.push_back(std::chrono::duration<double>(PtySession::Clock::now() - start).count() *
                           1000);
        state.SetIterationTime(firstScreen.back() / 1000);
    }
    state.counters["first_screen_ms"] = median(firstScreen);
    state.counters["measured_ms"] = median(measured);
}

void simPageDown(benchmark::State& state) {
    simLogKey(state, kPageDown, "");
}
void lessPageDown(benchmark::State& state) {
    lessLogKey(state, kPageDown, "");
}
void simEnd(benchmark::State& state) {
    simLogKey(state, kEnd, kHome);
}
void lessEnd(benchmark::State& state) {
    lessLogKey(state, kEnd, kHome);
}

}  // namespace

BENCHMARK(simKeyToScreen)
    ->Name("sim/keyToScreen/entries")
    ->Arg(kDemoEntries)
    ->Arg(kCacheEntries)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(simIdleCpu)
    ->Name("sim/idleCpu/log_mb:100")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(simIdleCpuWithCache)
    ->Name("sim/idleCpu/entries")
    ->Arg(kCacheEntries)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(lessIdleCpu)
    ->Name("less/idleCpu/log_mb:100")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(simPageDown)
    ->Name("sim/pageDown/log_mb:100")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(lessPageDown)
    ->Name("less/pageDown/log_mb:100")
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(simEnd)
    ->Name("sim/end/log_mb:100")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(lessEnd)
    ->Name("less/end/log_mb:100")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(simSearch)
    ->Name("sim/search/log_mb:100")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(lessSearch)
    ->Name("less/search/log_mb:100")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(simOpenLog)
    ->Name("sim/openLog/log_mb:100")
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(simStart)
    ->Name("sim/start/entries")
    ->Arg(kDemoEntries)
    ->Arg(kCacheEntries)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace kelvane

BENCHMARK_MAIN();
