#pragma once

// The status lines below the app's window: the home folder, the loaded tweaks, the log path and
// each account's media total, so that a person sees the automatic purge happen.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/HostProcess.h"
#include "sim/MediaTotals.h"

class StatusReport {
  public:
    // The cache is measured again when `refreshInterval` has passed since the last time.
    StatusReport(HostProcessDescription host, std::vector<std::string> tweaks,
                 std::optional<std::string> logPath, std::chrono::milliseconds refreshInterval);

    std::vector<std::string> lines();

  private:
    HostProcessDescription host_;
    std::vector<std::string> tweaks_;
    std::optional<std::string> logPath_;
    std::chrono::milliseconds refreshInterval_;
    std::optional<MainRunLoop::Clock::time_point> measuredAt_;
    MediaTotals totals_;
};
