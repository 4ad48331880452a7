#pragma once

// How the settings screen words what the size report found.

#include <string>

#include "core/CacheOperations.h"

namespace kelvane {

// What the row shows when the cache could not be measured at all.
inline constexpr const char* kCacheSizeFailedText = "Failed!";

// The size string of the measured total, "0 MB" when no account could be measured, and
// kCacheSizeFailedText when the base path could not be read.
std::string cacheSizeText(const CacheSizeReport& report);

}  // namespace kelvane
