#include "sim/CacheMonitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

constexpr int kPauseFactor = 10;

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
        static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
        static_cast<int64_t>(status.st_size)};
}

std::optional<std::string> writeProblem(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return std::string(std::strerror(errno));
    }
    struct statvfs disk {};
    if (::statvfs(path.c_str(), &disk) == 0) {
        // Root may still write into the blocks kept back for it.
        const auto left = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
        if (left == 0) {
            return std::string("the disk is full");
        }
    }
    return std::nullopt;
}

// Why a line cannot be appended to the log file now: the file, or the folder it would be made
// in, refuses writing, or its disk is full.
std::optional<std::string> logWriteProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        const std::string folder = path.substr(0, path.rfind('/'));
        if (auto problem = writeProblem(folder)) {
            return "cannot be created (" + *problem + ")";
        }
        return std::string("is missing");
    }
    if (auto problem = writeProblem(path)) {
        return "cannot be written (" + *problem + ")";
    }
    return std::nullopt;
}

}  // namespace

struct CacheMonitor::State {
    HostProcessDescription host;
    std::chrono::milliseconds shortestPause;
    // The preferences file, from the home folder and as a whole path.
    std::string preferencesFile;
    std::string preferencesPath;

    mutable std::mutex mutex;
    bool stopped = false;
    std::optional<std::string> logPath;
    std::optional<CacheMeasurement> first;
    std::optional<CacheMeasurement> latest;
    uint64_t count = 0;
    // The preferences file as the latest measurement found it.
    std::optional<FileIdentity> preferences;
    bool preferencesKnown = false;
    struct Pick {
        MainRunLoop::Clock::time_point at;
        std::optional<FileIdentity> before;
        bool beforeKnown;
    };
    std::optional<Pick> pendingPick;
    std::optional<std::string> settingsProblem;
};

CacheMonitor::CacheMonitor(HostProcessDescription host, std::chrono::milliseconds shortestPause)
    : state_(std::make_shared<State>()) {
    state_->host = std::move(host);
    state_->shortestPause = shortestPause;
    state_->preferencesFile =
        "Library/Preferences/" + state_->host.bundleIdentifier.value_or("") + ".plist";
    state_->preferencesPath = stringByAppendingPathComponent(state_->host.homeFolder.value_or(""),
                                                             state_->preferencesFile);
}

CacheMonitor::~CacheMonitor() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

void CacheMonitor::start() {
    std::shared_ptr<State> state = state_;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                   [state] { measure(state); });
}

void CacheMonitor::setLogPath(std::string path) {
    std::lock_guard lock(state_->mutex);
    state_->logPath = std::move(path);
}

void CacheMonitor::notePick() {
    std::lock_guard lock(state_->mutex);
    state_->pendingPick =
        State::Pick{MainRunLoop::Clock::now(), state_->preferences, state_->preferencesKnown};
}

std::optional<CacheMeasurement> CacheMonitor::first() const {
    std::lock_guard lock(state_->mutex);
    return state_->first;
}

std::optional<CacheMeasurement> CacheMonitor::latest() const {
    std::lock_guard lock(state_->mutex);
    return state_->latest;
}

uint64_t CacheMonitor::count() const {
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

void CacheMonitor::measure(const std::shared_ptr<State>& state) {
    std::optional<std::string> logPath;
    {
        std::lock_guard lock(state->mutex);
        if (state->stopped) {
            return;
        }
        logPath = state->logPath;
    }
    CacheMeasurement measurement;
    measurement.startedAt = MainRunLoop::Clock::now();
    measurement.totals = measureMediaTotals(state->host);
    measurement.storedLimit =
        NSUserDefaults::standardUserDefaults()->integerForKey("maxCacheLimit");
    if (logPath) {
        measurement.logProblem = logWriteProblem(*logPath);
    }
    const std::optional<FileIdentity> preferences = identityOf(state->preferencesPath);
    measurement.finishedAt = MainRunLoop::Clock::now();

    std::chrono::milliseconds pause = state->shortestPause;
    {
        std::lock_guard lock(state->mutex);
        if (state->stopped) {
            return;
        }
        if (state->pendingPick && measurement.startedAt > state->pendingPick->at) {
            const State::Pick& pick = *state->pendingPick;
            if (!preferences || (pick.beforeKnown && preferences == pick.before)) {
                state->settingsProblem = "the picked limit did not reach " + state->preferencesFile;
            } else {
                state->settingsProblem.reset();
            }
            state->pendingPick.reset();
        }
        state->preferences = preferences;
        state->preferencesKnown = true;
        measurement.settingsProblem = state->settingsProblem;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            measurement.finishedAt - measurement.startedAt);
        pause = std::max(pause, took * kPauseFactor);
        if (!state->first) {
            state->first = measurement;
        }
        state->latest = std::move(measurement);
        ++state->count;
    }
    MainRunLoop::wakeUp();
    const auto when = dispatch_time(
        DISPATCH_TIME_NOW, std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count());
    std::shared_ptr<State> next = state;
    dispatch_after(when, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                   [next] { measure(next); });
}
