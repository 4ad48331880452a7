#include "sim/CacheMonitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "appdata/CacheLimitSetting.h"
#include "platform/ThreadSafety.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sim/MediaWatch.h"

namespace kelvane {

namespace {

constexpr int kPauseFactor = 10;
// However quiet inotify is, the folders are walked again this often.
constexpr auto kLongestWithoutWalk = std::chrono::minutes(5);

bool sameAs(const CacheMeasurement& a, const CacheMeasurement& b) {
    return a.walkedAt == b.walkedAt && a.totals == b.totals && a.storedLimit == b.storedLimit &&
           a.logProblem == b.logProblem && a.settingsProblem == b.settingsProblem;
}

// The folders whose changes change the totals: the data folder, and each account's postbox and
// media folder.
std::vector<std::string> watchedFolders(const MediaTotals& totals) {
    std::vector<std::string> folders;
    if (totals.basePath) {
        folders.push_back(*totals.basePath);
        for (const AccountMedia& account : totals.accounts) {
            const std::string postbox = *totals.basePath + "/" + account.account + "/postbox";
            folders.push_back(postbox);
            folders.push_back(postbox + "/media");
        }
    }
    return folders;
}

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
    // Used by the round under way only.
    MediaWatch watch KELVANE_GUARDED_BY(mutex);

    mutable Mutex mutex;
    bool stopped KELVANE_GUARDED_BY(mutex) = false;
    std::optional<std::string> logPath KELVANE_GUARDED_BY(mutex);
    std::optional<CacheMeasurement> first KELVANE_GUARDED_BY(mutex);
    std::optional<CacheMeasurement> latest KELVANE_GUARDED_BY(mutex);
    uint64_t count KELVANE_GUARDED_BY(mutex) = 0;
    // The preferences file as the latest round found it.
    std::optional<FileIdentity> preferences KELVANE_GUARDED_BY(mutex);
    bool preferencesKnown KELVANE_GUARDED_BY(mutex) = false;
    struct Pick {
        std::optional<FileIdentity> before;
        bool beforeKnown;
        // When the pick was done; none while it is under way.
        std::optional<MainRunLoop::Clock::time_point> doneAt;
    };
    std::optional<Pick> pendingPick KELVANE_GUARDED_BY(mutex);
    std::optional<std::string> settingsProblem KELVANE_GUARDED_BY(mutex);
    // The round under way, or the one scheduled next: a scheduled round that is no longer the
    // current one does nothing.
    uint64_t round KELVANE_GUARDED_BY(mutex) = 0;
    bool running KELVANE_GUARDED_BY(mutex) = false;
    MainRunLoop::Clock::time_point nextAt KELVANE_GUARDED_BY(mutex);
    // The media folders may have changed since the last walk, which ended at `walkEnded`;
    // the next walk waits for `walkPause` after it.
    bool mediaChanged KELVANE_GUARDED_BY(mutex) = true;
    MainRunLoop::Clock::time_point walkEnded KELVANE_GUARDED_BY(mutex);
    std::chrono::milliseconds walkPause KELVANE_GUARDED_BY(mutex){0};
};

// Ahead of its callers, which the analysis then checks for the mutex it requires: the header
// cannot name it, as State is only declared there.
void CacheMonitor::schedule(const std::shared_ptr<State>& state, std::chrono::milliseconds pause)
    KELVANE_REQUIRES(state->mutex) {
    const uint64_t round = ++state->round;
    state->nextAt = MainRunLoop::Clock::now() + pause;
    std::shared_ptr<State> kept = state;
    dispatch_after(
        dispatch_time(DISPATCH_TIME_NOW,
                      std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count()),
        dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
        [kept, round] { measure(kept, round); });
}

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
    MutexLock lock(state_->mutex);
    state_->stopped = true;
}

void CacheMonitor::start() {
    MutexLock lock(state_->mutex);
    schedule(state_, std::chrono::milliseconds(0));
}

void CacheMonitor::measureSoon() {
    MutexLock lock(state_->mutex);
    if (!state_->running && MainRunLoop::Clock::now() < state_->nextAt) {
        schedule(state_, std::chrono::milliseconds(0));
    }
}

void CacheMonitor::setLogPath(std::string path) {
    MutexLock lock(state_->mutex);
    state_->logPath = std::move(path);
}

void CacheMonitor::notePick() {
    MutexLock lock(state_->mutex);
    state_->pendingPick = State::Pick{state_->preferences, state_->preferencesKnown, std::nullopt};
}

void CacheMonitor::notePicked() {
    {
        MutexLock lock(state_->mutex);
        if (state_->pendingPick) {
            state_->pendingPick->doneAt = MainRunLoop::Clock::now();
        }
    }
    measureSoon();
}

std::optional<CacheMeasurement> CacheMonitor::first() const {
    MutexLock lock(state_->mutex);
    return state_->first;
}

std::optional<CacheMeasurement> CacheMonitor::latest() const {
    MutexLock lock(state_->mutex);
    return state_->latest;
}

uint64_t CacheMonitor::count() const {
    MutexLock lock(state_->mutex);
    return state_->count;
}

void CacheMonitor::measure(const std::shared_ptr<State>& state, uint64_t round) {
    const auto startedAt = MainRunLoop::Clock::now();
    std::optional<std::string> logPath;
    bool walk = false;
    {
        MutexLock lock(state->mutex);
        if (state->stopped || round != state->round) {
            return;
        }
        state->running = true;
        logPath = state->logPath;
        // Events that come while the folders are walked are seen by the next round.
        state->mediaChanged = state->watch.changed() || state->mediaChanged;
        walk = !state->latest ||
               (state->mediaChanged && startedAt >= state->walkEnded + state->walkPause) ||
               startedAt >= state->latest->walkedAt + kLongestWithoutWalk;
    }
    CacheMeasurement measurement;
    if (walk) {
        measurement.walkedAt = startedAt;
        measurement.totals = measureMediaTotals(state->host);
    } else {
        MutexLock lock(state->mutex);
        measurement.walkedAt = state->latest->walkedAt;
        measurement.totals = state->latest->totals;
        measurement.currentAt = state->latest->currentAt;
    }
    measurement.storedLimit = NSUserDefaults::standardUserDefaults()->integerForKey(kCacheLimitKey);
    if (logPath) {
        measurement.logProblem = logWriteProblem(*logPath);
    }
    const std::optional<FileIdentity> preferences = identityOf(state->preferencesPath);
    const auto endedAt = MainRunLoop::Clock::now();

    bool changed = false;
    {
        MutexLock lock(state->mutex);
        state->running = false;
        if (state->stopped) {
            return;
        }
        if (walk) {
            state->watch.watch(watchedFolders(measurement.totals));
            state->mediaChanged = false;
            state->walkEnded = endedAt;
            state->walkPause =
                std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - startedAt) *
                kPauseFactor;
        }
        // The totals hold as of now when they were just walked, or when nothing changed since.
        if (!state->mediaChanged) {
            measurement.currentAt = endedAt;
        }
        if (state->pendingPick && state->pendingPick->doneAt &&
            startedAt > *state->pendingPick->doneAt) {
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
        changed = !state->latest || !sameAs(*state->latest, measurement);
        if (!state->first) {
            state->first = measurement;
        }
        state->latest = std::move(measurement);
        if (changed) {
            ++state->count;
        }
        schedule(state, std::max(state->shortestPause,
                                 walk ? state->walkPause : std::chrono::milliseconds(0)));
    }
    if (changed) {
        MainRunLoop::wakeUp();
    }
}

}  // namespace kelvane
