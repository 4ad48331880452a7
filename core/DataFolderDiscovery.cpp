#include "core/DataFolderDiscovery.h"

#include <array>
#include <optional>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSStringPath.h"

namespace {

// The candidates under the home folder, in the order they are tried. The letter case of the
// middle folder differs between app versions, so each spelling is tried as written.
constexpr std::array<const char*, 4> kHomeCandidates = {
    "Documents/telegram-data",
    "Documents/AppGroup/telegram-data",
    "Documents/appgroup/telegram-data",
    "Documents/appGroup/telegram-data",
};

}  // namespace

BasePathResult findBasePath() {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    for (const char* relative : kHomeCandidates) {
        std::string candidate = stringByAppendingPathComponent(NSHomeDirectory(), relative);
        if (files->fileExistsAtPath(candidate)) {
            return BasePathResult::found(std::move(candidate));
        }
    }
    std::string groupIdentifier = "group." + NSBundle::mainBundle()->bundleIdentifier();
    std::optional<NSURL> container =
        files->containerURLForSecurityApplicationGroupIdentifier(groupIdentifier);
    if (!container) {
        return BasePathResult::noAppGroupContainer();
    }
    std::string candidate = stringByAppendingPathComponent(container->path(), "telegram-data");
    if (files->fileExistsAtPath(candidate)) {
        return BasePathResult::found(std::move(candidate));
    }
    return BasePathResult::noDataFolder();
}
