#pragma once

// What the automatic purge did, as the cache measurements show it. The purge is silent: it runs
// once, about 2 seconds after the tweak is loaded, and clears the accounts whose media total has
// reached the cache limit. The first measurement, taken before the tweak was loaded, says which
// accounts were over the limit; a measurement started after the purge was due says how many of
// their cached files are gone.

#include <string>

#include "appdata/CacheLimitSetting.h"
#include "platform/dispatch/MainRunLoop.h"
#include "sim/CacheMonitor.h"

namespace kelvane {

// A byte count as the settings screen shows it ("418.9 MB").
std::string formatBytes(uint64_t bytes);

// One sentence about the purge, at `now`, from the first and the latest measurement; the purge
// is due at `due`.
std::string describeAutomaticPurge(const CacheMeasurement& first, const CacheMeasurement& latest,
                                   MainRunLoop::Clock::time_point due,
                                   MainRunLoop::Clock::time_point now);

}  // namespace kelvane
