#pragma once

// The automatic purge: once per process, shortly after load, every account whose media folder
// holds at least the cache limit (effectiveCacheLimit()) loses all its purgeable files. Silent:
// it logs, shows and returns nothing.

#include <optional>
#include <string>

#include "core/CacheLimit.h"

namespace kelvane {

void autoClearCache();

// The base path the last pass found; unset until a pass found one.
std::optional<std::string> cachedBasePath();

}  // namespace kelvane
