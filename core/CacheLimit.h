#pragma once

// The cache limit as the standard user defaults hold it, under kCacheLimitKey.

#include <cstdint>

#include "appdata/CacheLimitSetting.h"

namespace kelvane {

// The stored value as it is: 0 when nothing is stored.
int64_t storedCacheLimit();

// The limit in force: effectiveCacheLimit(storedCacheLimit()), the default when nothing (or 0)
// is stored.
uint64_t effectiveCacheLimit();

}  // namespace kelvane
