#pragma once

// Which file manager NSFileManager::defaultManager gives: the process's real manager, made once
// and never released, unless a test has put another in its place. Safe from any thread.

#include <memory>

#include "platform/ThreadSafety.h"

namespace kelvane::inline platform {

class NSFileManager;

class DefaultFileManager {
  public:
    static DefaultFileManager& shared();

    // The manager put in place of the real one, or nullptr.
    std::shared_ptr<NSFileManager> replacement() const;
    // Puts `manager` in place of the real one (nullptr: the real one again); gives the one
    // replaced. The caller gets it, so it is not released under the lock.
    std::shared_ptr<NSFileManager> exchange(std::shared_ptr<NSFileManager> manager);

  private:
    // Guarded by a mutex rather than held in a std::atomic<std::shared_ptr>: libstdc++ 12 ends a
    // load of that with a relaxed unlock, which ThreadSanitizer reports as a race with the next
    // store.
    mutable Mutex mutex_;
    std::shared_ptr<NSFileManager> replacement_ KELVANE_GUARDED_BY(mutex_);
};

}  // namespace kelvane::inline platform
