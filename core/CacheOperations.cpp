#include "core/CacheOperations.h"

#include <expected>
#include <memory>

#include "core/DataFolderDiscovery.h"
#include "core/HeldLogLines.h"
#include "core/LoggedRemoval.h"
#include "core/MediaMeasurementPipeline.h"
#include "core/MediaWalk.h"
#include "core/PurgeList.h"
#include "log/DiagnosticLog.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSByteCountFormatter.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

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

// Keeps the purgeable names of each media folder as its listing comes in, then removes them,
// logging each removal and each failure with the entry's path in list order. One pacing serves
// every account, so a log found stuck in one is not waited for again in the next.
class PurgeEveryAccount : public LoggingWalk {
  public:
    void visitMediaEntries(const FolderHandle& /*media*/,
                           std::span<const EntryName> names) override {
        for (const EntryName& name : names) {
            purgeList_.addIfPurgeable(name);
        }
    }

    void mediaListingFailed(const NSError& error) override {
        LoggingWalk::mediaListingFailed(error);
        // Names gathered before the failure are dropped: nothing is removed from a folder whose
        // listing broke off, and its names are not tried against the next account's folder.
        purgeList_.clear();
    }

    bool mediaFolderListed(const FolderHandle& media) override {
        removeAndLogEach(*files_, media, purgeList_,
                         dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), pacing_);
        purgeList_.clear();
        return true;
    }

  private:
    std::shared_ptr<NSFileManager> files_ = NSFileManager::defaultManager();
    PurgeList purgeList_;
    LogPacing pacing_;
};

// Measures the first media folder that the walk reaches, on the high-priority queue's workers
// while its listing goes on, and ends the walk there. The entries' failure lines are written once
// the folder's listing has ended.
class MeasureFirstAccount : public LoggingWalk {
  public:
    void visitMediaEntries(const FolderHandle& media, std::span<const EntryName> names) override {
        if (!measuring_) {
            measuring_.emplace(*files_, media,
                               dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0));
        }
        measuring_->add(names, countEntry_);
    }

    void mediaListingFailed(const NSError& error) override {
        measuring_.reset();
        attributeFailures_.drop();
        LoggingWalk::mediaListingFailed(error);
        total_ = 0;
    }

    void mediaListingInterrupted() noexcept override { measuring_.reset(); }

    bool mediaFolderListed(const FolderHandle& /*media*/) override {
        if (measuring_) {
            measuring_->finish(countEntry_);
            measuring_.reset();
        }
        attributeFailures_.write();
        mediaTotal = total_;
        return false;
    }

    void baseListingFailed(const NSError& error) override {
        LoggingWalk::baseListingFailed(error);
        // Lets getTotalCacheString tell an unreadable base folder from one without a measurable
        // account; both leave mediaTotal unset.
        baseUnreadable = true;
    }

    std::optional<uint64_t> mediaTotal;
    bool baseUnreadable = false;

  private:
    std::shared_ptr<NSFileManager> files_ = NSFileManager::defaultManager();
    uint64_t total_ = 0;
    HeldLogLines attributeFailures_{"Failed to get file attributes: %@"};
    const MeasuredEntryVisitor countEntry_ =
        [this](EntryName /*name*/, const std::expected<NSFileAttributes, NSError>& attributes) {
            if (!attributes) {
                attributeFailures_.hold(attributes.error().localizedDescription());
                return;
            }
            total_ += attributes->fileSize.value_or(0);
        };
    // The media folder being listed, while its listing goes on.
    std::optional<MediaMeasurementPipeline> measuring_;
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
    // Every case above returns, so this is reached only if kind holds none of the three values.
    return std::nullopt;
}

void CacheOperations::clearCache() const {
    std::optional<std::string> basePath = determineBasePath();
    if (!basePath) {
        // Follows the more specific line that determineBasePath has already logged, so a failed
        // discovery leaves two lines in the log.
        logBasePathFailure(kNoBasePathDescription);
        return;
    }
    PurgeEveryAccount purge;
    walkMedia(*basePath, purge);
}

CacheSizeReport CacheOperations::reportCacheSize() const {
    std::optional<std::string> basePath = determineBasePath();
    if (!basePath) {
        logBasePathFailure(kNoBasePathDescription);
        return CacheSizeReport::baseUnreadable();
    }
    MeasureFirstAccount measure;
    walkMedia(*basePath, measure);
    if (measure.baseUnreadable) {
        return CacheSizeReport::baseUnreadable();
    }
    if (!measure.mediaTotal) {
        return CacheSizeReport::noAccountMeasured();
    }
    return CacheSizeReport::measured(*measure.mediaTotal);
}

std::string CacheOperations::formatSize(int64_t bytes) const {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    // MB is the smallest unit allowed, so smaller counts are shown in MB too. The file style
    // counts in powers of 1000: 104857600 bytes are 104.8576 MB, shown as "104.9 MB".
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    formatter.setIncludesUnit(true);
    formatter.setIncludesCount(true);
    return formatter.stringFromByteCount(bytes);
}

}  // namespace kelvane
