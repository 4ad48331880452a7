#pragma once

// The base path that the automatic purge found last, kept for the life of the process. The
// process has one, made on first use and never released (a pass may still run while the process
// exits); a test puts a fresh one in its place for its own run. Safe from any thread.

#include <atomic>
#include <optional>
#include <string>

#include "platform/PassKey.h"
#include "platform/ThreadSafety.h"

namespace kelvane {

class CachedBasePath {
  public:
    // Only the tests' FreshCachedBasePath can make one, and so put a record of its own in force,
    // and read what a record holds.
    using TestKey = PassKey<class FreshCachedBasePath>;

    CachedBasePath() = default;
    CachedBasePath(const CachedBasePath&) = delete;
    CachedBasePath& operator=(const CachedBasePath&) = delete;

    // The record in force: the process's own unless a test has put another in its place.
    static CachedBasePath& current();
    // Puts `record` in force (nullptr: the process's own again); gives the record it replaces,
    // or nullptr for the process's own.
    static CachedBasePath* exchange(TestKey, CachedBasePath* record);

    // Keeps `found`, when there is one, in place of the path kept so far; gives the path kept
    // now, none while no pass has found one.
    std::optional<std::string> update(std::optional<std::string> found);
    // The path kept so far.
    std::optional<std::string> path(TestKey) const;

  private:
    static std::atomic<CachedBasePath*> inForce;

    mutable Mutex mutex_;
    std::optional<std::string> path_ KELVANE_GUARDED_BY(mutex_);
};

}  // namespace kelvane
