#include "core/AutomaticPurge.h"

#include <mutex>
#include <vector>

#include "core/DataFolderDiscovery.h"
#include "core/MediaWalk.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

struct CachedBasePath {
    std::mutex mutex;
    std::optional<std::string> path;
};

// Leaked on purpose: a pass may still run while the process exits.
CachedBasePath& cached() {
    static auto* shared = new CachedBasePath;
    return *shared;
}

class OverLimitPurge : public MediaWalkVisitor {
  public:
    bool visitMediaFolder(const std::string& mediaFolder,
                          const std::vector<std::string>& names) override {
        std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
        uint64_t total = 0;
        // The names of the purgeable entries, in listing order; their paths are formed again
        // at removal, so the list costs a pointer per entry and no second copy of each path.
        std::vector<const std::string*> purgeList;
        for (const std::string& name : names) {
            auto attributes =
                files->attributesOfItemAtPath(stringByAppendingPathComponent(mediaFolder, name));
            if (!attributes) {
                continue;
            }
            total += attributes->fileSize.value_or(0);
            if (isPurgeable(name)) {
                purgeList.push_back(&name);
            }
        }
        // Read anew for every account, so a limit chosen meanwhile applies from here on.
        if (total >= effectiveCacheLimit()) {
            for (const std::string* name : purgeList) {
                (void)files->removeItemAtPath(stringByAppendingPathComponent(mediaFolder, *name));
            }
        }
        return true;
    }
};

}  // namespace

uint64_t effectiveCacheLimit() {
    int64_t stored = NSUserDefaults::standardUserDefaults()->integerForKey("maxCacheLimit");
    return stored == 0 ? kDefaultCacheLimit : static_cast<uint64_t>(stored);
}

void autoClearCache() {
    BasePathResult discovered = findBasePath();
    std::string basePath;
    {
        std::lock_guard lock(cached().mutex);
        if (discovered.kind == BasePathResult::Kind::Found) {
            cached().path = discovered.path;
        }
        if (!cached().path || cached().path->empty()) {
            return;
        }
        basePath = *cached().path;
    }
    OverLimitPurge purge;
    walkMedia(basePath, purge);
}

std::optional<std::string> cachedBasePath() {
    std::lock_guard lock(cached().mutex);
    return cached().path;
}
