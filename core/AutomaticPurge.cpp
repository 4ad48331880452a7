#include "core/AutomaticPurge.h"

#include <expected>
#include <memory>

#include "core/CachedBasePath.h"
#include "core/DataFolderDiscovery.h"
#include "core/MediaMeasurement.h"
#include "core/MediaWalk.h"
#include "core/PurgeList.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

namespace {

// Measures each account's media folder as its listing comes in, keeping the purgeable names of
// the entries it could measure, and removes them once the whole folder has reached the limit.
// Everything runs on the pass's own thread.
class OverLimitPurge : public MediaWalkVisitor {
  public:
    void visitMediaEntries(const FolderHandle& media, std::span<const EntryName> names) override {
        measureOnThisThread(
            *files_, media, names,
            [this](EntryName name, const std::expected<NSFileAttributes, NSError>& attributes) {
                if (!attributes) {
                    return;
                }
                total_ += attributes->fileSize.value_or(0);
                purgeList_.addIfPurgeable(name);
            });
    }

    void mediaListingFailed(const NSError& /*error*/) override { startOver(); }

    bool mediaFolderListed(const FolderHandle& media) override {
        // Read anew for every account, so a limit chosen meanwhile applies from here on.
        if (total_ >= effectiveCacheLimit()) {
            purgeList_.forEach(
                [&](EntryName name) { (void)files_->removeItemInFolder(media, name); });
        }
        startOver();
        return true;
    }

  private:
    void startOver() {
        total_ = 0;
        purgeList_.clear();
    }

    std::shared_ptr<NSFileManager> files_ = NSFileManager::defaultManager();
    uint64_t total_ = 0;
    PurgeList purgeList_;
};

}  // namespace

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

}  // namespace kelvane
