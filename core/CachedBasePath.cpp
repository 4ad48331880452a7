#include "core/CachedBasePath.h"

#include "platform/LeakedForProcess.h"

namespace kelvane {

std::atomic<CachedBasePath*> CachedBasePath::inForce{nullptr};

CachedBasePath& CachedBasePath::current() {
    if (CachedBasePath* record = inForce.load(std::memory_order_acquire)) {
        return *record;
    }
    // A pass may still run while the process exits.
    static auto& processRecord = leakedForProcess<CachedBasePath>();
    return processRecord;
}

CachedBasePath* CachedBasePath::exchange(TestKey, CachedBasePath* record) {
    return inForce.exchange(record, std::memory_order_acq_rel);
}

std::optional<std::string> CachedBasePath::update(std::optional<std::string> found) {
    MutexLock lock(mutex_);
    // A pass that found nothing leaves the earlier path in place and gets it back.
    if (found) {
        path_ = std::move(found);
    }
    return path_;
}

std::optional<std::string> CachedBasePath::path(TestKey) const {
    MutexLock lock(mutex_);
    return path_;
}

}  // namespace kelvane
