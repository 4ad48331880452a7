#include "log/LogLocation.h"

#include "platform/foundation/LSBundleProxy.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSStringPath.h"

namespace kelvane {

namespace {

constexpr const char* kLogFolderName = "group.zemry.varth";
constexpr const char* kDocumentsLogFile = "Documents/zemryLogs.txt";

// The file is only ever created here, so a log file deleted later stays deleted.
void createEmptyFileIfMissing(NSFileManager& files, const std::string& path) {
    if (!files.fileExistsAtPath(path)) {
        (void)files.createFileAtPath(path);
    }
}

}  // namespace

std::optional<AppGroupInfo> lookUpAppGroup() {
    std::shared_ptr<LSBundleProxy> proxy = LSBundleProxy::bundleProxyForCurrentProcess();
    std::optional<LSEntitlements> entitlements = proxy->entitlements();
    if (!entitlements) {
        return std::nullopt;
    }
    auto groups = entitlements->find(kApplicationGroupsEntitlement);
    if (groups == entitlements->end() || groups->second.empty()) {
        return std::nullopt;
    }
    // Only the first group counts; later ones are never consulted.
    const std::string& firstGroup = groups->second.front();
    auto containers = proxy->groupContainerURLs();
    if (!containers) {
        return std::nullopt;
    }
    auto container = containers->find(firstGroup);
    if (container == containers->end()) {
        return std::nullopt;
    }
    return AppGroupInfo{container->second.path()};
}

std::string prepareLogFile(const std::optional<AppGroupInfo>& group) {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    if (!group) {
        std::string path = stringByAppendingPathComponent(NSHomeDirectory(), kDocumentsLogFile);
        // The Documents folder is the host's: it is never created here.
        createEmptyFileIfMissing(*files, path);
        return path;
    }
    std::string folder = stringByAppendingPathComponent(group->path, kLogFolderName);
    std::string fileName = stringWithFormat("%@.txt", NSBundle::mainBundle()->bundleIdentifier());
    std::string path = stringByAppendingPathComponent(folder, fileName);
    if (!files->fileExistsAtPath(folder)) {
        auto created = files->createDirectoryAtPath(folder, true);
        if (!created) {
            // The log file cannot hold this failure, so the system log gets it.
            NSLog("Failed to create directory %@: %@", folder,
                  created.error().localizedDescription());
        }
    }
    createEmptyFileIfMissing(*files, path);
    return path;
}

}  // namespace kelvane
