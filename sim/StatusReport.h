#pragma once

// The status lines below the app's window, from the latest cache measurement: a limit in use
// that the preferences file does not hold, or a log that cannot be written; each account's
// media total in the order the base path lists them (the "Clear Cache" row measures the first),
// how old the measurement is, the cache limit, what the automatic purge does or did, how the
// latest Clear Cache goes or went, the log path, the loaded tweaks (or why none loaded) and the
// home folder. Nothing here touches the file system: the monitor measures in the background.

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "sim/CacheMonitor.h"
#include "sim/PurgeReport.h"
#include "sim/StatusLine.h"

namespace kelvane {

struct LoadedTweaks {
    std::vector<std::string> names;
    // The folder they were loaded from.
    std::string folder;
    // When they were loaded: the automatic purge is due kAutomaticPurgeDelay later.
    MainRunLoop::Clock::time_point loadedAt;
    // What kept a tweak from loading, in the order found.
    std::vector<std::string> problems;
};

class StatusReport {
  public:
    StatusReport(HostProcessDescription host, LoadedTweaks tweaks,
                 std::optional<std::string> logPath, const CacheMonitor& monitor);

    // Every line there is to show now.
    std::vector<StatusLine> lines(MainRunLoop::Clock::time_point now) const;
    // At most `room` of the lines (at least one), the most important ones when not all fit, in
    // the order they are shown.
    static std::vector<StatusLine> mostImportant(std::vector<StatusLine> lines, std::size_t room);

    // How many times the measurement changed: the lines change with each.
    uint64_t measurements() const { return monitor_.count(); }
    // When the lines change next by themselves (the measurement's age), at the latest.
    MainRunLoop::Clock::time_point nextChange(MainRunLoop::Clock::time_point now) const;

  private:
    HostProcessDescription host_;
    LoadedTweaks tweaks_;
    std::optional<std::string> logPath_;
    const CacheMonitor& monitor_;
};

}  // namespace kelvane
