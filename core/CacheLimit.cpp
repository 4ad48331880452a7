#include "core/CacheLimit.h"

#include "platform/foundation/NSUserDefaults.h"

namespace kelvane {

int64_t storedCacheLimit() {
    return NSUserDefaults::standardUserDefaults()->integerForKey(kCacheLimitKey);
}

uint64_t effectiveCacheLimit() {
    return effectiveCacheLimit(storedCacheLimit());
}

}  // namespace kelvane
