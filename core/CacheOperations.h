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

// What the size report found: the media total of the first account whose media folder could be
// listed, that no account could be measured, or that the base path could not be read. The
// settings screen words each (ui/CacheSizeText.h).
struct CacheSizeReport {
    enum class Kind { Measured, NoAccountMeasured, BaseUnreadable };

    static CacheSizeReport measured(uint64_t mediaTotal) { return {Kind::Measured, mediaTotal}; }
    static CacheSizeReport noAccountMeasured() { return {Kind::NoAccountMeasured, 0}; }
    static CacheSizeReport baseUnreadable() { return {Kind::BaseUnreadable, 0}; }

    bool operator==(const CacheSizeReport&) const = default;

    Kind kind;
    uint64_t mediaTotal;  // when measured
};

class CacheOperations {
  public:
    // The base path, or none after logging why discovery found nothing.
    std::optional<std::string> determineBasePath() const;

    // Removes every purgeable file of every account, whatever the cache limit, logging each
    // removal and each failure; a failure affects only its own folder or file.
    void clearCache() const;

    // The media total of the first account whose media folder can be listed; when the base path
    // cannot be read or no account can be measured, says which.
    CacheSizeReport reportCacheSize() const;

    // The byte count as a count and a unit, MB or GB ("104.9 MB", "1.07 GB").
    std::string formatSize(int64_t bytes) const;
};

}  // namespace kelvane
