#include "platform/foundation/DefaultFileManager.h"

#include <utility>

namespace kelvane::inline platform {

DefaultFileManager& DefaultFileManager::shared() {
    // Leaked on purpose: walks may still ask for the manager while the process exits.
    static auto* slot = new DefaultFileManager;
    return *slot;
}

std::shared_ptr<NSFileManager> DefaultFileManager::replacement() const {
    MutexLock lock(mutex_);
    return replacement_;
}

std::shared_ptr<NSFileManager> DefaultFileManager::exchange(
    std::shared_ptr<NSFileManager> manager) {
    MutexLock lock(mutex_);
    return std::exchange(replacement_, std::move(manager));
}

}  // namespace kelvane::inline platform
