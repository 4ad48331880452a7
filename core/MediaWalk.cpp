#include "core/MediaWalk.h"

#include "platform/foundation/FolderScope.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

bool isPurgeable(std::string_view name) {
    for (std::string_view prefix : kPurgeablePrefixes) {
        if (name.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

void walkMedia(const std::string& basePath, MediaWalkVisitor& visitor) {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    auto baseNames = files->contentsOfDirectoryAtPath(basePath);
    if (!baseNames) {
        visitor.baseListingFailed(baseNames.error());
        return;
    }
    std::vector<std::string> accounts;
    for (const std::string& name : *baseNames) {
        if (name.starts_with(kAccountFolderPrefix)) {
            accounts.push_back(stringByAppendingPathComponent(basePath, name));
        }
    }
    for (const std::string& account : accounts) {
        std::string postbox = stringByAppendingPathComponent(account, "postbox");
        if (!files->fileExistsAtPath(postbox)) {
            visitor.folderNotFound(postbox);
            continue;
        }
        std::string media = stringByAppendingPathComponent(postbox, "media");
        if (!files->fileExistsAtPath(media)) {
            visitor.folderNotFound(media);
            continue;
        }
        auto names = files->contentsOfDirectoryAtPath(media);
        if (!names) {
            visitor.mediaListingFailed(names.error());
            continue;
        }
        // Every entry is asked about by name within the open folder, not by its whole path.
        FolderScope scope(media);
        if (!visitor.visitMediaFolder(media, *names)) {
            return;
        }
    }
}
