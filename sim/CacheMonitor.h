#pragma once

// Measures, on a thread of its own at background priority, what the status lines show: the
// media totals, the cache limit in use and whether the preferences file holds it, whether the
// log file can be written, and how either purge goes. One round at a time runs, every
// `shortestPause`, every 0.9 s while a purge runs, and when the app may have changed
// (measureSoon). The media folders are walked again only when inotify says that something in
// them changed (or cannot say), and then no sooner than ten times as long as the last walk took
// after it, so that a huge cache costs a tenth of a core at most and an idle app next to
// nothing; while a purge runs they are not walked but only counted by name. Each new result
// wakes the main run loop; the main thread only ever takes the latest result, never waits for
// one.
//
// The automatic purge says nothing: it runs once, on the app's background queue, when it is due.
// Its progress is what is left of the purgeable files of the accounts that were over the limit
// before it; it has ended once no background work has run for two rounds (BackgroundWork). The
// manual purge runs while its dimmed overlay is shown; what it removed and what failed are the
// lines it writes to the diagnostic log (the folders are counted only where the log cannot be
// written, and once its last lines are in).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "sim/MediaTotals.h"
#include "sim/PurgeProgress.h"

namespace kelvane {

struct AutomaticPurgeState {
    // The accounts it clears: those over the limit before it was due.
    std::vector<std::string> accounts;
    PurgeProgress progress;
    // Why what is left could not be removed, once it ended with files left.
    std::optional<std::string> refusal;
    bool operator==(const AutomaticPurgeState&) const = default;
};

struct ManualPurgeState {
    PurgeProgress progress;
    // The failure lines it wrote to the log, and the first one's message.
    std::size_t failures = 0;
    std::optional<std::string> firstFailure;
    // Why what is left could not be removed, once it ended with files left.
    std::optional<std::string> refusal;
    // Its last log lines are in and what it left is counted: nothing changes any more.
    bool settled = false;
    bool operator==(const ManualPurgeState&) const = default;
};

struct CacheMeasurement {
    // When the media folders were walked, and when a round last found them unchanged since.
    MainRunLoop::Clock::time_point walkedAt;
    MainRunLoop::Clock::time_point currentAt;
    MediaTotals totals;
    // The raw "maxCacheLimit" the app reads (the value it was given when that has not reached
    // the file yet); 0 when nothing is stored.
    int64_t storedLimit = 0;
    // What keeps the log file from being written now ("cannot be written (the disk is full)");
    // none when it can be (or there is no log).
    std::optional<std::string> logProblem;
    // Why the preferences file does not hold the limit in use ("cannot be created (Read-only
    // file system)"); none when it does.
    std::optional<std::string> settingsProblem;
    // Once the automatic purge is due, and when it clears anything.
    std::optional<AutomaticPurgeState> automaticPurge;
    // The latest manual purge, once one started.
    std::optional<ManualPurgeState> manualPurge;
};

class CacheMonitor {
  public:
    CacheMonitor(HostProcessDescription host, std::chrono::milliseconds shortestPause);
    // Stops measuring, after the round under way.
    ~CacheMonitor();
    CacheMonitor(const CacheMonitor&) = delete;
    CacheMonitor& operator=(const CacheMonitor&) = delete;

    // Starts the thread and its first round. False when no thread could be started.
    bool start();
    // The log file to check from now on.
    void setLogPath(std::string path);
    // The automatic purge is due then: from then on the accounts over the limit are counted.
    void setAutomaticPurgeDue(MainRunLoop::Clock::time_point due);
    // Whether the manual purge's overlay is shown: it starts the purge's count, and its going
    // ends it.
    void setManualPurgeShown(bool shown);
    // The app may have changed: a round starts now, unless one is under way.
    void measureSoon();

    // The first measurement, which started before any tweak was loaded, and the latest one; none
    // before the first one has ended.
    std::optional<CacheMeasurement> first() const;
    std::optional<CacheMeasurement> latest() const;
    // How many times what the latest measurement holds has changed.
    uint64_t count() const;

  private:
    struct State;
    class Round;

    std::shared_ptr<State> state_;
};

}  // namespace kelvane
