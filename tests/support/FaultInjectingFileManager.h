#pragma once

// A file manager decorator that fails chosen calls on chosen paths and passes every other call to
// the real manager. Tests run as root, where permission bits stop nothing, so faults are injected
// here instead. Install it with ScopedFaultInjection; the scope's end restores the real manager.
//
// A folder-relative call counts as the by-path call it stands for, on the path it stands for:
// attributes, removal and existence of a name in a folder as those of "folder path/name", a
// listing through a folder (whole or in batches) as the listing of the folder's path. Opening a
// folder, at a path or by name in another, is the call Open on the folder's path.

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/ScopedDefaultFileManager.h"

namespace kelvane {

class FaultInjectingFileManager : public NSFileManager {
  public:
    enum class Call {
        Exists,
        Open,
        Listing,
        Attributes,
        Removal,
        Container,
        CreateDirectory,
        CreateFile
    };

    // Makes `call` fail on exactly `path` (with `errorNumber` where the call reports an error).
    void fail(Call call, const std::string& path, int errorNumber = EIO);

    // Runs `action` just before `call` on exactly `path` goes to the real manager.
    void before(Call call, const std::string& path, std::function<void()> action);

    // Counts how often each call was made on any path.
    int count(Call call) const;

    // Every call made so far, in order, with the path (or group identifier) it was made on.
    std::vector<std::pair<Call, std::string>> calls() const;

    // The paths (or group identifiers) of the calls made on the main thread, in order.
    std::vector<std::string> pathsUsedOnMainThread() const;

    bool fileExistsAtPath(const std::string& path) override;
    [[nodiscard]] std::expected<std::vector<std::string>, NSError> contentsOfDirectoryAtPath(
        const std::string& path) override;
    [[nodiscard]] std::expected<NSFileAttributes, NSError> attributesOfItemAtPath(
        const std::string& path) override;
    [[nodiscard]] std::expected<void, NSError> removeItemAtPath(const std::string& path) override;
    [[nodiscard]] std::expected<FolderHandle, NSError> openFolderAtPath(
        const std::string& path) override;
    [[nodiscard]] std::expected<FolderHandle, NSError> openSubfolder(const FolderHandle& folder,
                                                                     EntryName name) override;
    bool fileExistsInFolder(const FolderHandle& folder, EntryName name) override;
    [[nodiscard]] std::expected<std::vector<std::string>, NSError> contentsOfFolder(
        const FolderHandle& folder) override;
    [[nodiscard]] std::expected<void, NSError> contentsOfFolderInBatches(
        const FolderHandle& folder, const NSFolderBatchVisitor& visit) override;
    [[nodiscard]] std::expected<NSFileAttributes, NSError> attributesOfItemInFolder(
        const FolderHandle& folder, EntryName name) override;
    [[nodiscard]] std::expected<void, NSError> removeItemInFolder(const FolderHandle& folder,
                                                                  EntryName name) override;
    [[nodiscard]] std::expected<void, NSError> createDirectoryAtPath(
        const std::string& path, bool withIntermediateDirectories) override;
    std::optional<NSURL> containerURLForSecurityApplicationGroupIdentifier(
        const std::string& groupIdentifier) override;
    [[nodiscard]] bool createFileAtPath(const std::string& path) override;

  private:
    // Records the call; gives the error number when it is to fail, else 0.
    int check(Call call, const std::string& path);
    // Fails as `check` says, with the error the real call would give; else gives what `pass`,
    // the call to the real manager, gives.
    template <typename Pass>
    auto failOrPass(Call call, const std::string& path, Pass pass) -> decltype(pass());

    mutable std::mutex mutex_;
    std::map<std::pair<Call, std::string>, int> errorNumbers_;
    std::map<std::pair<Call, std::string>, std::function<void()>> actions_;
    std::map<Call, int> counts_;
    std::vector<std::pair<Call, std::string>> calls_;
    std::vector<std::string> mainThreadPaths_;
};

// Puts a fault-injecting manager in place of the default one for the life of the scope.
class ScopedFaultInjection {
  public:
    ScopedFaultInjection();
    ScopedFaultInjection(const ScopedFaultInjection&) = delete;
    ScopedFaultInjection& operator=(const ScopedFaultInjection&) = delete;

    FaultInjectingFileManager& manager() { return *manager_; }

  private:
    std::shared_ptr<FaultInjectingFileManager> manager_;
    ScopedDefaultFileManager inForce_;
};

}  // namespace kelvane
