/*
 * Finds the data folder, walks the account folders in it and adds up the file sizes in each one's
 * media folder. The home folder's candidates are tried before the group container, and the first
 * path that exists wins. A folder that cannot be listed shortens the result instead of failing it,
 * so a base path with no accounts is a valid outcome.
 */
#include "sim/MediaTotals.h"

#include "appdata/DataFolderLayout.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

namespace kelvane {

namespace {

std::optional<std::string> findTelegramData(const HostProcessDescription& host,
                                            NSFileManager& files) {
    const std::string home = host.homeFolder.value_or("");
    for (const char* relative : kHomeCandidates) {
        std::string candidate = stringByAppendingPathComponent(home, relative);
        if (files.fileExistsAtPath(candidate)) {
            return candidate;
        }
    }
    const std::string group =
        std::string(kGroupIdentifierPrefix) + host.bundleIdentifier.value_or("");
    if (auto container = host.groupContainers.find(group);
        container != host.groupContainers.end()) {
        std::string candidate = stringByAppendingPathComponent(container->second, kDataFolderName);
        if (files.fileExistsAtPath(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

MediaTotals measureMediaTotals(const HostProcessDescription& host) {
    std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
    MediaTotals totals;
    totals.basePath = findTelegramData(host, *files);
    if (!totals.basePath) {
        return totals;
    }
    auto names = files->contentsOfDirectoryAtPath(*totals.basePath);
    if (!names) {
        return totals;
    }
    for (const std::string& name : *names) {
        if (!name.starts_with(kAccountFolderPrefix)) {
            continue;
        }
        const std::string media = stringByAppendingPathComponent(
            stringByAppendingPathComponent(stringByAppendingPathComponent(*totals.basePath, name),
                                           kPostboxFolderName),
            kMediaFolderName);
        auto entries = files->contentsOfDirectoryAtPath(media);
        if (!entries) {
            continue;
        }
        // The entry count is taken from the listing, so it includes entries whose size cannot be
        // read below.
        AccountMedia account{name, 0, entries->size(), 0, 0};
        for (const std::string& entry : *entries) {
            auto attributes =
                files->attributesOfItemAtPath(stringByAppendingPathComponent(media, entry));
            // An entry without attributes, such as one removed since the listing, counts as 0
            // bytes.
            const uint64_t size = attributes ? attributes->fileSize.value_or(0) : 0;
            account.totalBytes += size;
            // Purgeable entries are also in the total: files of 5 MB and 3 MB with only the second
            // purgeable give 8 MB and 3 MB.
            if (isPurgeable(entry)) {
                account.purgeableBytes += size;
                ++account.purgeableEntries;
            }
        }
        totals.accounts.push_back(std::move(account));
    }
    return totals;
}

}  // namespace kelvane
