#pragma once

// The cache limit that the settings screen stores in the app's user defaults and the automatic
// purge applies, which the library and the stand-in app both read.

#include <cstdint>

namespace kelvane {

inline constexpr const char* kCacheLimitKey = "maxCacheLimit";

// The cache limit when none (or 0) is stored: 100 MiB.
inline constexpr uint64_t kDefaultCacheLimit = 104857600;

// The limit a stored value stands for, as the automatic purge reads it: 0, which is also what is
// read when nothing is stored, is the default; any other value is taken as unsigned, so a negative
// one is above every total.
constexpr uint64_t effectiveCacheLimit(int64_t stored) {
    return stored == 0 ? kDefaultCacheLimit : static_cast<uint64_t>(stored);
}

}  // namespace kelvane
