#pragma once

// Measures, off the main thread, what the status lines show: the media totals, the stored cache
// limit, whether the log file can be written, and whether a limit just picked reached the
// preferences file. One round at a time runs on the background queue, every `shortestPause`
// and when the app may have changed (measureSoon). The media folders are walked again only when
// inotify says that something in them changed (or cannot say), and then no sooner than ten times
// as long as the last walk took after it, so that a huge cache costs a tenth of a core at most
// and an idle app next to nothing. Each new result wakes the main run loop; the main thread only
// ever takes the latest result, never waits for one.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "sim/MediaTotals.h"

namespace kelvane {

// Which file lies at a path, and which version of it: a file replaced or rewritten has another.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct CacheMeasurement {
    // When the media folders were walked, and when a round last found them unchanged since.
    MainRunLoop::Clock::time_point walkedAt;
    MainRunLoop::Clock::time_point currentAt;
    MediaTotals totals;
    // The raw stored "maxCacheLimit": 0 when nothing is stored.
    int64_t storedLimit = 0;
    // What keeps the log file from being written now ("cannot be written (the disk is full)");
    // none when it can be (or there is no log).
    std::optional<std::string> logProblem;
    // That the limit picked last did not reach the preferences file; none when it did, or when
    // nothing was picked.
    std::optional<std::string> settingsProblem;
};

class CacheMonitor {
  public:
    CacheMonitor(HostProcessDescription host, std::chrono::milliseconds shortestPause);
    // Stops measuring; a round under way ends on its own.
    ~CacheMonitor();
    CacheMonitor(const CacheMonitor&) = delete;
    CacheMonitor& operator=(const CacheMonitor&) = delete;

    // Starts the first round.
    void start();
    // The log file to check from now on.
    void setLogPath(std::string path);
    // A limit is about to be picked, and has been picked: the first round that starts after the
    // pick checks that the preferences file was written.
    void notePick();
    void notePicked();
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
    static void measure(const std::shared_ptr<State>& state, uint64_t round);
    // Starts the next round after `pause`; a round scheduled before is dropped.
    static void schedule(const std::shared_ptr<State>& state, std::chrono::milliseconds pause);

    std::shared_ptr<State> state_;
};

}  // namespace kelvane
