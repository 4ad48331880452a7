#include "core/CacheOperations.h"

#include <vector>

#include "core/DataFolderDiscovery.h"
#include "core/MediaWalk.h"
#include "log/DiagnosticLog.h"
#include "platform/foundation/NSByteCountFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

namespace {

// What "[ERROR] Failed to read base path: %@" says when discovery found no base path at all.
constexpr const char* kNoBasePathDescription = "No data folder was found.";

void logBasePathFailure(const std::string& description) {
    customLog("[ERROR] Failed to read base path: %@", description.c_str());
}

// The failure lines both walks write.
class LoggingWalk : public MediaWalkVisitor {
  public:
    void baseListingFailed(const NSError& error) override {
        logBasePathFailure(error.localizedDescription());
    }
    void folderNotFound(const std::string& path) override {
        customLog("Skipping: %@ (Not Found)", path.c_str());
    }
    void mediaListingFailed(const NSError& error) override {
        customLog("Failed to read media folder: %@", error.localizedDescription().c_str());
    }
};

class PurgeEveryAccount : public LoggingWalk {
  public:
    bool visitMediaFolder(const std::string& mediaFolder,
                          const std::vector<std::string>& names) override {
        // The names of the purgeable entries, in listing order; each path is formed at its
        // removal, so the list costs a pointer per entry and no second copy of each path.
        std::vector<const std::string*> purgeList;
        for (const std::string& name : names) {
            if (isPurgeable(name)) {
                purgeList.push_back(&name);
            }
        }
        std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
        for (const std::string* name : purgeList) {
            const std::string entry = stringByAppendingPathComponent(mediaFolder, *name);
            auto removed = files->removeItemAtPath(entry);
            if (removed) {
                customLog("Deleted: %@", entry.c_str());
            } else {
                customLog("Failed to delete %@: %@", entry.c_str(),
                          removed.error().localizedDescription().c_str());
            }
        }
        return true;
    }
};

// Measures the first media folder that the walk reaches and ends the walk there.
class MeasureFirstAccount : public LoggingWalk {
  public:
    bool visitMediaFolder(const std::string& mediaFolder,
                          const std::vector<std::string>& names) override {
        std::shared_ptr<NSFileManager> files = NSFileManager::defaultManager();
        uint64_t total = 0;
        for (const std::string& name : names) {
            auto attributes =
                files->attributesOfItemAtPath(stringByAppendingPathComponent(mediaFolder, name));
            if (!attributes) {
                customLog("Failed to get file attributes: %@",
                          attributes.error().localizedDescription().c_str());
                continue;
            }
            total += attributes->fileSize.value_or(0);
        }
        mediaTotal = total;
        return false;
    }

    void baseListingFailed(const NSError& error) override {
        LoggingWalk::baseListingFailed(error);
        baseUnreadable = true;
    }

    std::optional<uint64_t> mediaTotal;
    bool baseUnreadable = false;
};

}  // namespace

std::optional<std::string> CacheOperations::determineBasePath() const {
    BasePathResult result = findBasePath();
    switch (result.kind) {
        case BasePathResult::Kind::Found:
            return std::move(result.path);
        case BasePathResult::Kind::NoAppGroupContainer:
            customLog("AppGroup does not exist.");
            return std::nullopt;
        case BasePathResult::Kind::NoDataFolder:
            customLog("Telegram data folder not found.");
            return std::nullopt;
    }
    return std::nullopt;
}

void CacheOperations::clearCache() const {
    std::optional<std::string> basePath = determineBasePath();
    if (!basePath) {
        logBasePathFailure(kNoBasePathDescription);
        return;
    }
    PurgeEveryAccount purge;
    walkMedia(*basePath, purge);
}

std::string CacheOperations::getTotalCacheString() const {
    std::optional<std::string> basePath = determineBasePath();
    if (!basePath) {
        logBasePathFailure(kNoBasePathDescription);
        return "Failed!";
    }
    MeasureFirstAccount measure;
    walkMedia(*basePath, measure);
    if (measure.baseUnreadable) {
        return "Failed!";
    }
    if (!measure.mediaTotal) {
        return "0 MB";
    }
    // Passed on unchanged as the signed count.
    return formatSize(static_cast<int64_t>(*measure.mediaTotal));
}

std::string CacheOperations::formatSize(int64_t bytes) const {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    formatter.setIncludesUnit(true);
    formatter.setIncludesCount(true);
    return formatter.stringFromByteCount(bytes);
}
