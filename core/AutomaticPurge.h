#pragma once

// The automatic purge: once per process, shortly after load, every account whose media folder
// holds at least the cache limit (effectiveCacheLimit()) loses all its purgeable files. Silent:
// it logs, shows and returns nothing.

#include "core/CacheLimit.h"

namespace kelvane {

void autoClearCache();

}  // namespace kelvane
