#pragma once

// Measures, off the main thread, what the status lines show: the media totals, the stored cache
// limit, whether the log file can be written, and whether a limit just picked reached the
// preferences file. One measurement at a time runs on the background queue; the next starts a
// pause after it ends, ten times as long as it took but at least `shortestPause`, so that a huge
// cache costs a tenth of a core at most. Each result wakes the main run loop; the main thread
// only ever takes the latest result, never waits for one.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "sim/MediaTotals.h"

// Which file lies at a path, and which version of it: a file replaced or rewritten has another.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t size = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct CacheMeasurement {
    MainRunLoop::Clock::time_point startedAt;
    MainRunLoop::Clock::time_point finishedAt;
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
    // Stops measuring; a measurement under way ends on its own.
    ~CacheMonitor();
    CacheMonitor(const CacheMonitor&) = delete;
    CacheMonitor& operator=(const CacheMonitor&) = delete;

    // Starts the first measurement.
    void start();
    // The log file to check from now on.
    void setLogPath(std::string path);
    // A limit is about to be picked, now: the next measurement that starts after this checks that
    // the preferences file was written.
    void notePick();

    // The first measurement, which started before any tweak was loaded, and the latest one; none
    // before the first one has ended.
    std::optional<CacheMeasurement> first() const;
    std::optional<CacheMeasurement> latest() const;
    // How many measurements have ended.
    uint64_t count() const;

  private:
    struct State;
    static void measure(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};
