#include "core/DataFolderDiscovery.h"

#include <optional>

#include "appdata/DataFolderLayout.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSStringPath.h"

namespace kelvane {

BasePathResult findBasePath() {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    // The order of kHomeCandidates is their priority when several exist.
    for (const char* relative : kHomeCandidates) {
        std::string candidate = stringByAppendingPathComponent(NSHomeDirectory(), relative);
        if (files->fileExistsAtPath(candidate)) {
            return BasePathResult::found(std::move(candidate));
        }
    }
    std::string groupIdentifier =
        std::string(kGroupIdentifierPrefix) + NSBundle::mainBundle()->bundleIdentifier();
    std::optional<NSURL> container =
        files->containerURLForSecurityApplicationGroupIdentifier(groupIdentifier);
    // Kept apart from a container that lacks the data folder, so that determineBasePath can log
    // which of the two happened.
    if (!container) {
        return BasePathResult::noAppGroupContainer();
    }
    std::string candidate = stringByAppendingPathComponent(container->path(), kDataFolderName);
    if (files->fileExistsAtPath(candidate)) {
        return BasePathResult::found(std::move(candidate));
    }
    return BasePathResult::noDataFolder();
}

}  // namespace kelvane
