#pragma once

// The automatic purge: once per process, shortly after load, every account whose media folder
// holds at least the cache limit loses all its purgeable files. Silent: it logs, shows and
// returns nothing.

#include <cstdint>
#include <optional>
#include <string>

// The cache limit when none (or 0) is stored under "maxCacheLimit": 100 MiB.
inline constexpr uint64_t kDefaultCacheLimit = 104857600;

// The limit the automatic purge applies: the stored integer taken as unsigned, or the default.
uint64_t effectiveCacheLimit();

void autoClearCache();

// The base path the last pass found; unset until a pass found one.
std::optional<std::string> cachedBasePath();
