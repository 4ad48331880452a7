#pragma once

// What the purges did, as the cache measurements show it.
//
// The automatic purge is silent: it runs once, about 2 seconds after the tweak is loaded, and
// clears the accounts whose media total has reached the cache limit. The first measurement, taken
// before the tweak was loaded, says which accounts were over the limit; the counts after it was
// due say how many of their cached files are gone, and the monitor says when it has ended.
//
// The manual purge ("Clear Cache") clears every account while its overlay is shown, and writes a
// line to the log for each file it removed or failed to remove.

#include <chrono>
#include <string>

#include "appdata/CacheLimitSetting.h"
#include "platform/dispatch/MainRunLoop.h"
#include "sim/CacheMonitor.h"
#include "sim/StatusLine.h"

namespace kelvane {

// The automatic purge is due this long after the tweak is loaded.
inline constexpr auto kAutomaticPurgeDelay = std::chrono::seconds(2);
// That delay as the status lines say it: "2 s".
std::string automaticPurgeDelayText();

// A byte count as the settings screen shows it ("418.9 MB").
std::string formatBytes(uint64_t bytes);

// The "Purge" line at `now`, from the first and the latest measurement; the purge is due at
// `due`.
StatusLine automaticPurgeLine(const CacheMeasurement& first, const CacheMeasurement& latest,
                              MainRunLoop::Clock::time_point due,
                              MainRunLoop::Clock::time_point now);

// The "Clear" line of the latest manual purge, at `now`.
StatusLine manualPurgeLine(const ManualPurgeState& purge, MainRunLoop::Clock::time_point now);

}  // namespace kelvane
