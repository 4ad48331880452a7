#include "core/MediaWalk.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

namespace kelvane {

namespace {

// A folder that cannot be opened hides everything below it, which the existence test counts as
// absent, as it counts any path that cannot be reached. Only a lack of descriptors or memory
// leaves what is below there to be found: then the media folder, which could not be read, is
// the failure.
bool isShortOfResources(const NSError& error) {
    return error.code() == EMFILE || error.code() == ENFILE || error.code() == ENOMEM;
}

// Opens the account folder relative to the base path, then its postbox folder and its media
// folder, each relative to the folder above once the existence test has found it; reports a
// folder that is not there.
std::optional<FolderHandle> reachMediaFolder(NSFileManager& files, const FolderHandle& base,
                                             const std::string& account,
                                             MediaWalkVisitor& visitor) {
    auto unreachable = [&visitor](const NSError& error, const std::string& below) {
        if (isShortOfResources(error)) {
            visitor.mediaListingFailed(error);
        } else {
            visitor.folderNotFound(below);
        }
        return std::nullopt;
    };
    auto accountFolder = files.openSubfolder(base, account);
    if (!accountFolder) {
        return unreachable(accountFolder.error(), stringByAppendingPathComponent(
                                                      base.pathOf(account), kPostboxFolderName));
    }
    if (!files.fileExistsInFolder(*accountFolder, kPostboxFolderName)) {
        visitor.folderNotFound(accountFolder->pathOf(kPostboxFolderName));
        return std::nullopt;
    }
    auto postbox = files.openSubfolder(*accountFolder, kPostboxFolderName);
    if (!postbox) {
        return unreachable(postbox.error(),
                           stringByAppendingPathComponent(accountFolder->pathOf(kPostboxFolderName),
                                                          kMediaFolderName));
    }
    if (!files.fileExistsInFolder(*postbox, kMediaFolderName)) {
        visitor.folderNotFound(postbox->pathOf(kMediaFolderName));
        return std::nullopt;
    }
    auto media = files.openSubfolder(*postbox, kMediaFolderName);
    if (!media) {
        visitor.mediaListingFailed(media.error());
        return std::nullopt;
    }
    return std::move(*media);
}

}  // namespace

void walkMedia(const std::string& basePath, MediaWalkVisitor& visitor) {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    auto base = files->openFolderAtPath(basePath);
    if (!base) {
        visitor.baseListingFailed(base.error());
        return;
    }
    std::vector<std::string> accounts;
    {
        auto names = files->contentsOfFolder(*base);
        if (!names) {
            visitor.baseListingFailed(names.error());
            return;
        }
        for (std::string& name : *names) {
            if (name.starts_with(kAccountFolderPrefix)) {
                accounts.push_back(std::move(name));
            }
        }
    }
    for (const std::string& account : accounts) {
        std::optional<FolderHandle> media = reachMediaFolder(*files, *base, account, visitor);
        if (!media) {
            continue;
        }
        std::expected<void, NSError> listed;
        try {
            listed =
                files->contentsOfFolderInBatches(*media, [&](std::span<const EntryName> names) {
                    visitor.visitMediaEntries(*media, names);
                    return true;
                });
        } catch (...) {
            visitor.mediaListingInterrupted();
            throw;
        }
        if (!listed) {
            visitor.mediaListingFailed(listed.error());
            continue;
        }
        if (!visitor.mediaFolderListed(*media)) {
            return;
        }
    }
}

}  // namespace kelvane
