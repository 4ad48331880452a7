#include "platform/foundation/DefaultFileManager.h"

#include <utility>

#include "platform/LeakedForProcess.h"

namespace kelvane::inline platform {

DefaultFileManager& DefaultFileManager::shared() {
    // Walks may still ask for the manager while the process exits.
    static auto& slot = leakedForProcess<DefaultFileManager>();
    return slot;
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
