#include "core/AutomaticPurge.h"

#include <vector>

#include "core/CachedBasePath.h"
#include "core/DataFolderDiscovery.h"
#include "core/MediaWalk.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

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
    std::optional<std::string> basePath = CachedBasePath::current().update(
        discovered.kind == BasePathResult::Kind::Found ? std::optional(std::move(discovered.path))
                                                       : std::nullopt);
    if (!basePath || basePath->empty()) {
        return;
    }
    OverLimitPurge purge;
    walkMedia(*basePath, purge);
}

std::optional<std::string> cachedBasePath() {
    return CachedBasePath::current().path();
}
