#pragma once

// The cache operations of the settings screen: data folder discovery that logs what it misses,
// the manual purge of every account, the size report of the first measurable account, and the
// display form of byte counts. They keep no state; each call discovers and walks afresh, and
// progress and failures go to the diagnostic log. Each returns only when its work is done: the
// walks run on the calling thread, and the size report and the manual purge hand parts of their
// work to workers of the global queues and return once all of it is done.

#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

class CacheOperations {
  public:
    // The base path, or none after logging why discovery found nothing.
    std::optional<std::string> determineBasePath() const;

    // Removes every purgeable file of every account, whatever the cache limit, logging each
    // removal and each failure; a failure affects only its own folder or file.
    void clearCache() const;

    // The media total of the first account whose media folder can be listed, as a size string;
    // "0 MB" when no account could be measured, "Failed!" when the base path cannot be read.
    std::string getTotalCacheString() const;

    // The byte count as a count and a unit, MB or GB ("104.9 MB", "1.07 GB").
    std::string formatSize(int64_t bytes) const;
};

}  // namespace kelvane
