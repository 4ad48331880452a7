#pragma once

// Puts a file manager in place of the default one for the life of the scope, then puts back the
// one that was in force before.

#include <memory>

#include "platform/foundation/NSFileManager.h"

namespace kelvane {

class ScopedDefaultFileManager {
  public:
    explicit ScopedDefaultFileManager(std::shared_ptr<NSFileManager> manager)
        : previous_(NSFileManager::exchangeDefaultManager(NSFileManager::TestKey(),
                                                          std::move(manager))) {}
    ~ScopedDefaultFileManager() {
        (void)NSFileManager::exchangeDefaultManager(NSFileManager::TestKey(), std::move(previous_));
    }
    ScopedDefaultFileManager(const ScopedDefaultFileManager&) = delete;
    ScopedDefaultFileManager& operator=(const ScopedDefaultFileManager&) = delete;

  private:
    std::shared_ptr<NSFileManager> previous_;
};

}  // namespace kelvane
