#include "sim/CacheMonitor.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <expected>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "appdata/CacheLimitSetting.h"
#include "appdata/DataFolderLayout.h"
#include "platform/ThreadSafety.h"
#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/NSUserDefaults.h"
#include "posix/FileIO.h"
#include "sim/BackgroundWork.h"
#include "sim/MediaWatch.h"
#include "sim/PurgeLogLines.h"
#include "sim/PurgeableFiles.h"

namespace kelvane {

namespace {

using Clock = MainRunLoop::Clock;

constexpr int kPauseFactor = 10;
// However quiet inotify is, the folders are walked again this often.
constexpr auto kLongestWithoutWalk = std::chrono::minutes(5);
// How often a running purge is counted, from the start of one count to the next: the line is
// new every second.
constexpr auto kPurgePause = std::chrono::milliseconds(900);
// The rounds without background work after which the automatic purge has ended, and how long
// after it was due that can be said at the earliest (its thread may not have woken yet).
constexpr int kIdleRoundsToEnd = 2;
constexpr auto kPurgeStartGrace = std::chrono::milliseconds(500);
// How long the manual purge's lines are still read after its overlay went: the log queue
// writes each a moment after it was logged.
constexpr auto kLogLinesLag = std::chrono::seconds(2);
// The niceness the rounds run at: below the app's own work, as its background queue is.
constexpr int kRoundNiceness = 15;
// The largest preferences file that is read.
constexpr std::size_t kLargestPreferences = 16 << 20;

bool sameAs(const CacheMeasurement& a, const CacheMeasurement& b) {
    return a.walkedAt == b.walkedAt && a.totals == b.totals && a.storedLimit == b.storedLimit &&
           a.logProblem == b.logProblem && a.settingsProblem == b.settingsProblem &&
           a.automaticPurge == b.automaticPurge && a.manualPurge == b.manualPurge;
}

// The folders whose changes change the totals: the data folder, and each account's postbox and
// media folder.
std::vector<std::string> watchedFolders(const MediaTotals& totals) {
    std::vector<std::string> folders;
    if (totals.basePath) {
        folders.push_back(*totals.basePath);
        for (const AccountMedia& account : totals.accounts) {
            const std::string postbox = stringByAppendingPathComponent(
                stringByAppendingPathComponent(*totals.basePath, account.account),
                kPostboxFolderName);
            folders.push_back(postbox);
            folders.push_back(stringByAppendingPathComponent(postbox, kMediaFolderName));
        }
    }
    return folders;
}

std::string mediaFolderOf(const MediaTotals& totals, const std::string& account) {
    return stringByAppendingPathComponent(
        stringByAppendingPathComponent(
            stringByAppendingPathComponent(totals.basePath.value_or(""), account),
            kPostboxFolderName),
        kMediaFolderName);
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

// Why a file cannot be written at `path` now: the file, or the folder it would be made in,
// refuses writing, or its disk is full. The nearest folder that exists is the one looked at.
std::optional<std::string> fileWriteProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
        std::string folder = path.substr(0, path.rfind('/'));
        while (!folder.empty() && ::stat(folder.c_str(), &status) != 0 && errno == ENOENT) {
            folder = folder.substr(0, folder.rfind('/'));
        }
        if (auto problem = writeProblem(folder.empty() ? "/" : folder)) {
            return "cannot be created (" + *problem + ")";
        }
        return std::string("is missing");
    }
    if (auto problem = writeProblem(path)) {
        return "cannot be written (" + *problem + ")";
    }
    return std::nullopt;
}

// The bytes of the preferences file, or why they cannot be read.
std::expected<std::string, int> readPreferences(const std::string& path) {
    std::expected<FileDescriptor, int> file = openRegularFile(path, O_RDONLY);
    if (!file) {
        // Anything but a regular file is not one to read, a folder included.
        return std::unexpected(file.error() == EISDIR ? EINVAL : file.error());
    }
    struct stat status {};
    if (::fstat(file->get(), &status) != 0) {
        return std::unexpected(errno);
    }
    if (static_cast<uint64_t>(status.st_size) > kLargestPreferences) {
        return std::unexpected(EFBIG);
    }
    std::string bytes;
    if (const int error = readAll(file->get(), bytes, kLargestPreferences); error != 0) {
        return std::unexpected(error);
    }
    return bytes;
}

// Why the preferences file does not hold `limit`, the limit the app uses ("cannot be created
// (Read-only file system)"); none when it does.
std::optional<std::string> limitNotSaved(const std::string& path, int64_t limit) {
    // A file that cannot be read holds nothing, as the defaults read it.
    std::expected<std::string, int> bytes = readPreferences(path);
    std::optional<DefaultsPropertyList> dictionary =
        bytes ? DefaultsPropertyList::read(*bytes) : std::nullopt;
    const bool readable = dictionary.has_value() || (!bytes && bytes.error() == ENOENT);
    const int64_t saved = dictionary ? dictionary->integerForKey(kCacheLimitKey).value_or(0) : 0;
    if (saved == limit) {
        return std::nullopt;
    }
    if (auto problem = fileWriteProblem(path)) {
        return problem;
    }
    return readable ? "was not written" : "is not a defaults file that can be rewritten";
}

}  // namespace

struct CacheMonitor::State {
    HostProcessDescription host;
    std::chrono::milliseconds shortestPause;
    // The preferences file.
    std::string preferencesPath;

    mutable Mutex mutex;
    std::condition_variable wake;
    bool stopped KELVANE_GUARDED_BY(mutex) = false;
    // A round is under way, or one should start at once.
    bool running KELVANE_GUARDED_BY(mutex) = false;
    bool soon KELVANE_GUARDED_BY(mutex) = false;
    Clock::time_point nextAt KELVANE_GUARDED_BY(mutex);
    std::optional<std::string> logPath KELVANE_GUARDED_BY(mutex);
    std::optional<Clock::time_point> automaticDue KELVANE_GUARDED_BY(mutex);
    // The manual purge's overlay as the main thread saw it: each showing is a new purge.
    bool overlayShown KELVANE_GUARDED_BY(mutex) = false;
    uint64_t overlayShowings KELVANE_GUARDED_BY(mutex) = 0;
    Clock::time_point overlayShownAt KELVANE_GUARDED_BY(mutex);
    Clock::time_point overlayGoneAt KELVANE_GUARDED_BY(mutex);
    std::optional<CacheMeasurement> first KELVANE_GUARDED_BY(mutex);
    std::optional<CacheMeasurement> latest KELVANE_GUARDED_BY(mutex);
    uint64_t count KELVANE_GUARDED_BY(mutex) = 0;
    // The media folders may have changed since the last walk, which ended at `walkEnded`; the
    // next walk waits for `walkPause` after it. Written by the rounds only.
    bool mediaChanged KELVANE_GUARDED_BY(mutex) = true;
    Clock::time_point walkEnded KELVANE_GUARDED_BY(mutex);
    std::chrono::milliseconds walkPause KELVANE_GUARDED_BY(mutex){0};

    std::thread thread;
};

// What the rounds keep from one to the next, on the monitor's thread alone.
class CacheMonitor::Round {
  public:
    // Made on the monitor's thread; `work` was made on the thread that started the monitor.
    Round(State& state, BackgroundWork work) : state_(state), work_(std::move(work)) {}

    // One round; the pause until the next.
    std::chrono::milliseconds run();

  private:
    void followAutomaticPurge(CacheMeasurement& measurement, const CacheMeasurement& first,
                              Clock::time_point now, bool working);
    void followManualPurge(CacheMeasurement& measurement, Clock::time_point now);
    // The purgeable entries left in these accounts: from the totals when they were just walked,
    // else counted by name.
    std::size_t purgeableLeft(const MediaTotals& totals, const std::vector<std::string>& accounts,
                              bool walked);

    State& state_;
    MediaWatch watch_;
    BackgroundWork work_;
    pid_t thread_ = ::gettid();
    std::optional<std::string> logPath_;
    uint64_t logSize_ = 0;
    // The automatic purge.
    std::optional<AutomaticPurgeState> automatic_;
    int idleRounds_ = 0;
    Clock::time_point lastWorkAt_;
    // The manual purge: which showing of the overlay it is, and its log lines.
    std::optional<ManualPurgeState> manual_;
    uint64_t manualShowing_ = 0;
    std::optional<PurgeLogLines> manualLines_;
    std::optional<Clock::time_point> manualGoneAt_;
    // Its last lines are in and what it left is counted: nothing changes any more.
    bool manualSettled_ = false;
    bool walked_ = false;
    // The purgeable names of the media folders a purge empties now, by folder.
    std::map<std::string, PurgeableNames> followedNames_;
};

std::size_t CacheMonitor::Round::purgeableLeft(const MediaTotals& totals,
                                               const std::vector<std::string>& accounts,
                                               bool walked) {
    std::size_t left = 0;
    for (const std::string& name : accounts) {
        if (walked) {
            for (const AccountMedia& account : totals.accounts) {
                left += account.account == name ? account.purgeableEntries : 0;
            }
            continue;
        }
        // The names of each folder are listed once, as the purge starts; from then on a few
        // looks find how far it got, and only a purge that goes in another order is counted by
        // listing.
        const std::string folder = mediaFolderOf(totals, name);
        auto names = followedNames_.find(folder);
        if (names == followedNames_.end()) {
            std::optional<PurgeableNames> listed = PurgeableNames::list(folder);
            if (!listed) {
                continue;
            }
            names = followedNames_.emplace(folder, std::move(*listed)).first;
            left += names->second.size();
            continue;
        }
        const std::optional<std::size_t> there = names->second.left();
        left += there ? *there : countPurgeable(folder).value_or(0);
    }
    return left;
}

void CacheMonitor::Round::followAutomaticPurge(CacheMeasurement& measurement,
                                               const CacheMeasurement& first, Clock::time_point now,
                                               bool working) {
    std::optional<Clock::time_point> due;
    {
        MutexLock lock(state_.mutex);
        due = state_.automaticDue;
    }
    if (!due || now < *due) {
        return;
    }
    if (!automatic_) {
        const uint64_t limit = effectiveCacheLimit(first.storedLimit);
        std::vector<std::string> over;
        std::size_t total = 0;
        for (const AccountMedia& account : first.totals.accounts) {
            if (account.totalBytes >= limit) {
                over.push_back(account.account);
                total += account.purgeableEntries;
            }
        }
        automatic_ = AutomaticPurgeState{std::move(over), PurgeProgress(total, *due), {}};
        lastWorkAt_ = *due;
    }
    if (!automatic_->progress.ended()) {
        const std::size_t left = purgeableLeft(measurement.totals, automatic_->accounts, walked_);
        automatic_->progress.count(left, now);
        idleRounds_ = working ? 0 : idleRounds_ + 1;
        if (working) {
            lastWorkAt_ = now;
        }
        if (left == 0 || (idleRounds_ >= kIdleRoundsToEnd && now >= *due + kPurgeStartGrace)) {
            automatic_->progress.end(left == 0 ? now : lastWorkAt_);
            for (const std::string& account : automatic_->accounts) {
                if (left > 0 && !automatic_->refusal) {
                    automatic_->refusal =
                        removalRefusal(mediaFolderOf(measurement.totals, account));
                }
            }
        }
    }
    measurement.automaticPurge = automatic_;
}

void CacheMonitor::Round::followManualPurge(CacheMeasurement& measurement, Clock::time_point now) {
    bool shown = false;
    uint64_t showing = 0;
    Clock::time_point shownAt;
    Clock::time_point goneAt;
    {
        MutexLock lock(state_.mutex);
        shown = state_.overlayShown;
        showing = state_.overlayShowings;
        shownAt = state_.overlayShownAt;
        goneAt = state_.overlayGoneAt;
    }
    std::vector<std::string> accounts;
    for (const AccountMedia& account : measurement.totals.accounts) {
        accounts.push_back(account.account);
    }
    if (showing != manualShowing_) {
        // A new purge: what there is to remove is what the latest totals held.
        manualShowing_ = showing;
        manualLines_.reset();
        if (logPath_) {
            manualLines_.emplace(*logPath_, logSize_);
        }
        std::size_t before = 0;
        for (const AccountMedia& account : measurement.totals.accounts) {
            before += account.purgeableEntries;
        }
        manual_ = ManualPurgeState{PurgeProgress(before, shownAt), 0, {}, {}, false};
        manualGoneAt_.reset();
        manualSettled_ = false;
    }
    if (!manual_ || manualSettled_) {
        measurement.manualPurge = manual_;
        return;
    }
    // Its lines say what it removed: counting the folder while it removes from it would hold
    // its removals up. Where the log cannot be written, the folders are counted instead.
    const bool byLog = manualLines_.has_value() && !measurement.logProblem;
    if (manualLines_) {
        manualLines_->read();
        manual_->failures = manualLines_->failures();
        manual_->firstFailure = manualLines_->firstFailure();
    }
    if (byLog) {
        manual_->progress.countRemoved(manualLines_->deleted(), now);
    } else if (!manual_->progress.ended()) {
        manual_->progress.count(purgeableLeft(measurement.totals, accounts, walked_), now);
    }
    if (!shown && !manual_->progress.ended()) {
        manual_->progress.end(goneAt);
        manualGoneAt_ = goneAt;
    }
    // Once its last lines are in, what is left is counted once, and why it stayed.
    if (manualGoneAt_ && now >= *manualGoneAt_ + kLogLinesLag) {
        const std::size_t left = purgeableLeft(measurement.totals, accounts, false);
        manual_->progress.count(left, now);
        if (left > 0 && manual_->failures == 0) {
            for (const std::string& account : accounts) {
                if (!manual_->refusal) {
                    manual_->refusal = removalRefusal(mediaFolderOf(measurement.totals, account));
                }
            }
        }
        manualSettled_ = true;
        manual_->settled = true;
    }
    measurement.manualPurge = manual_;
}

std::chrono::milliseconds CacheMonitor::Round::run() {
    const auto startedAt = Clock::now();
    std::optional<CacheMeasurement> previous;
    std::optional<CacheMeasurement> first;
    bool walk = false;
    bool awaitingAutomatic = false;
    {
        MutexLock lock(state_.mutex);
        logPath_ = state_.logPath;
        awaitingAutomatic = state_.automaticDue && !(automatic_ && automatic_->progress.ended());
        previous = state_.latest;
        first = state_.first;
        // Events that come while the folders are walked are seen by the next round.
        state_.mediaChanged = watch_.changed() || state_.mediaChanged;
        // A manual purge whose overlay came and went since the last round has not been followed
        // yet: the folders are not walked before it is, so that what it had to remove is what
        // the totals from before it held.
        const bool purging = (automatic_ && !automatic_->progress.ended()) || state_.overlayShown ||
                             state_.overlayShowings != manualShowing_ ||
                             (manual_ && !manual_->progress.ended());
        walk =
            !previous ||
            (!purging && state_.mediaChanged && startedAt >= state_.walkEnded + state_.walkPause) ||
            startedAt >= previous->walkedAt + kLongestWithoutWalk;
    }
    // Background work is looked for from before the automatic purge is due until it ended.
    const bool working = awaitingAutomatic && work_.look(thread_);
    CacheMeasurement measurement;
    if (walk) {
        measurement.walkedAt = startedAt;
        measurement.totals = measureMediaTotals(state_.host);
    } else {
        measurement.walkedAt = previous->walkedAt;
        measurement.totals = previous->totals;
        measurement.currentAt = previous->currentAt;
    }
    walked_ = walk;
    measurement.storedLimit = NSUserDefaults::standardUserDefaults()->integerForKey(kCacheLimitKey);
    measurement.settingsProblem = limitNotSaved(state_.preferencesPath, measurement.storedLimit);
    if (logPath_) {
        measurement.logProblem = fileWriteProblem(*logPath_);
    }
    const CacheMeasurement& firstMeasurement = first ? *first : measurement;
    followAutomaticPurge(measurement, firstMeasurement, startedAt, working);
    followManualPurge(measurement, startedAt);
    if (logPath_) {
        logSize_ = fileSize(*logPath_);
    }
    const auto endedAt = Clock::now();

    bool changed = false;
    bool purging = false;
    std::chrono::milliseconds pause{0};
    {
        MutexLock lock(state_.mutex);
        if (walk) {
            watch_.watch(watchedFolders(measurement.totals));
            state_.mediaChanged = false;
            state_.walkEnded = endedAt;
            state_.walkPause =
                std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - startedAt) *
                kPauseFactor;
        }
        // The totals hold as of now when they were just walked, or when nothing changed since.
        if (!state_.mediaChanged) {
            measurement.currentAt = endedAt;
        }
        purging = (measurement.automaticPurge && !measurement.automaticPurge->progress.ended()) ||
                  (measurement.manualPurge && !measurement.manualPurge->progress.ended()) ||
                  state_.overlayShown;
        if (purging) {
            // A watched folder costs each removal an event: while a purge runs the folders are
            // known to change, and watched again at the walk after it.
            watch_.watch({});
            state_.mediaChanged = true;
        } else {
            followedNames_.clear();
        }
        changed = !state_.latest || !sameAs(*state_.latest, measurement);
        if (!state_.first) {
            state_.first = measurement;
        }
        state_.latest = std::move(measurement);
        if (changed) {
            ++state_.count;
        }
        // The walk's own pause holds the next walk back, not the next round. A round that
        // counts a purge comes a fixed time after the start of the last one.
        pause = state_.shortestPause;
        if (purging) {
            pause =
                std::min(pause, std::chrono::milliseconds(kPurgePause)) -
                std::min(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - startedAt),
                         std::chrono::milliseconds(kPurgePause));
        }
        if (state_.automaticDue && !automatic_ && *state_.automaticDue > endedAt) {
            pause = std::min(pause, std::chrono::ceil<std::chrono::milliseconds>(
                                        *state_.automaticDue - endedAt));
        }
    }
    if (changed) {
        MainRunLoop::wakeUp();
    }
    return pause;
}

CacheMonitor::CacheMonitor(HostProcessDescription host, std::chrono::milliseconds shortestPause)
    : state_(std::make_shared<State>()) {
    state_->host = std::move(host);
    state_->shortestPause = shortestPause;
    state_->preferencesPath = stringByAppendingPathComponent(
        state_->host.homeFolder.value_or(""),
        "Library/Preferences/" + state_->host.bundleIdentifier.value_or("") + ".plist");
}

CacheMonitor::~CacheMonitor() {
    {
        MutexLock lock(state_->mutex);
        state_->stopped = true;
    }
    state_->wake.notify_all();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

bool CacheMonitor::start() {
    std::shared_ptr<State> state = state_;
    // The probe of background work takes the niceness of the thread that starts the monitor as
    // the app's ordinary one; the rounds then run below it.
    BackgroundWork work;
    try {
        state->thread = std::thread([state, work] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kRoundNiceness);
            Round rounds(*state, work);
            MutexLock lock(state->mutex);
            while (!state->stopped) {
                state->running = true;
                state->soon = false;
                lock.unlock();
                const std::chrono::milliseconds pause = rounds.run();
                lock.lock();
                state->running = false;
                state->nextAt = Clock::now() + pause;
                lock.waitUntil(state->wake, state->nextAt,
                               [&state]() KELVANE_REQUIRES(state->mutex) {
                                   return state->stopped || state->soon;
                               });
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CacheMonitor::measureSoon() {
    {
        MutexLock lock(state_->mutex);
        if (state_->running) {
            return;
        }
        state_->soon = true;
    }
    state_->wake.notify_all();
}

void CacheMonitor::setLogPath(std::string path) {
    MutexLock lock(state_->mutex);
    state_->logPath = std::move(path);
}

void CacheMonitor::setAutomaticPurgeDue(MainRunLoop::Clock::time_point due) {
    {
        MutexLock lock(state_->mutex);
        state_->automaticDue = due;
        // The next round comes by then at the latest.
        state_->soon = true;
    }
    state_->wake.notify_all();
}

void CacheMonitor::setManualPurgeShown(bool shown) {
    {
        MutexLock lock(state_->mutex);
        if (shown == state_->overlayShown) {
            return;
        }
        state_->overlayShown = shown;
        if (shown) {
            ++state_->overlayShowings;
            state_->overlayShownAt = Clock::now();
        } else {
            state_->overlayGoneAt = Clock::now();
        }
        state_->soon = true;
    }
    state_->wake.notify_all();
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

}  // namespace kelvane
