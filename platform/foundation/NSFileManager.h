#pragma once

// The file manager over the real file system. Every call is virtual so that tests can put a
// decorator in place of the default manager.
//
// Besides the by-path calls, a walk opens a folder once and then works relative to it through a
// FolderHandle: it lists the folder through the handle, and asks about, enters and removes its
// entries by name. Nothing renamed or swapped on the way to an opened folder meanwhile can then
// redirect a call. A name is one path component: "", ".", ".." and names holding "/" are refused.
// Each folder-relative call does what the by-path call noted beside it does on the handle's path
// joined with the name ("handle path/name"), and is made through posix/'s FolderDescriptor and
// removeEntry, which the device build keeps as they are.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PassKey.h"
#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

namespace kelvane {
class ScopedDefaultFileManager;
}  // namespace kelvane

namespace kelvane::inline platform {

// An item's attributes. The size is the item's own: a link is measured, never followed.
struct NSFileAttributes {
    std::optional<uint64_t> fileSize;  // NSFileSize
};

// Takes each batch of a folder's names in turn; gives false to stop the listing there. The
// names are valid only until it returns.
using NSFolderBatchVisitor = FolderBatchVisitor;

class NSFileManager {
  public:
    virtual ~NSFileManager() = default;

    // Only the tests' ScopedDefaultFileManager can make one, and so put a manager in force.
    using TestKey = PassKey<kelvane::ScopedDefaultFileManager>;

    // The shared manager: the process's real one, made once, unless a test has put another in
    // its place.
    static std::shared_ptr<NSFileManager> defaultManager();
    // Puts `manager` in place of the shared one (nullptr: the real one again) and gives the one
    // it replaces (nullptr for the real one); callers that already hold the old one keep it.
    static std::shared_ptr<NSFileManager> exchangeDefaultManager(
        TestKey, std::shared_ptr<NSFileManager> manager);

    // True when any item exists at the path. Links are followed, so a dangling link is absent.
    virtual bool fileExistsAtPath(const std::string& path);

    // The names of a folder's direct entries, hidden ones included, without "." and "..",
    // in the order the file system gives them.
    [[nodiscard]] virtual std::expected<std::vector<std::string>, NSError>
    contentsOfDirectoryAtPath(const std::string& path);

    [[nodiscard]] virtual std::expected<NSFileAttributes, NSError> attributesOfItemAtPath(
        const std::string& path);

    // Removes the item, a folder with its contents. A link is removed, never followed, also
    // inside a folder being removed. Works without recursion, so any depth is removed.
    [[nodiscard]] virtual std::expected<void, NSError> removeItemAtPath(const std::string& path);

    // Opens the folder at the path, following links as a path does. Reaching it needs what the
    // path needs; listing it later needs read permission, as listing the path does.
    [[nodiscard]] virtual std::expected<FolderHandle, NSError> openFolderAtPath(
        const std::string& path);

    // Opens the folder `name` of `folder`, following a link met there now, as openFolderAtPath
    // does "handle path/name".
    [[nodiscard]] virtual std::expected<FolderHandle, NSError> openSubfolder(
        const FolderHandle& folder, EntryName name);

    // As fileExistsAtPath("handle path/name"): any item, a link followed.
    virtual bool fileExistsInFolder(const FolderHandle& folder, EntryName name);

    // As contentsOfDirectoryAtPath(handle path), listed through the handle.
    [[nodiscard]] virtual std::expected<std::vector<std::string>, NSError> contentsOfFolder(
        const FolderHandle& folder);

    // The same listing, handed to `visit` batch by batch as the system returns the names, so that
    // no list of them all is ever kept. The listing fails as a whole when a read fails, also
    // after some batches were handed over. One listing of a handle runs at a time.
    [[nodiscard]] virtual std::expected<void, NSError> contentsOfFolderInBatches(
        const FolderHandle& folder, const NSFolderBatchVisitor& visit);

    // As attributesOfItemAtPath("handle path/name"): the entry's own, a link never followed.
    [[nodiscard]] virtual std::expected<NSFileAttributes, NSError> attributesOfItemInFolder(
        const FolderHandle& folder, EntryName name);

    // As removeItemAtPath("handle path/name"). A folder's contents go relative to descriptors
    // opened without following links, so nothing swapped below can redirect the removal. It
    // fails at the first entry inside that cannot be removed, with that entry's error.
    [[nodiscard]] virtual std::expected<void, NSError> removeItemInFolder(
        const FolderHandle& folder, EntryName name);

    // The container folder of an application group of the host process, or none.
    virtual std::optional<NSURL> containerURLForSecurityApplicationGroupIdentifier(
        const std::string& groupIdentifier);

    [[nodiscard]] virtual std::expected<void, NSError> createDirectoryAtPath(
        const std::string& path, bool withIntermediateDirectories);

    // Creates an empty file. An item that already exists is left as it is and gives false.
    [[nodiscard]] virtual bool createFileAtPath(const std::string& path);
};

}  // namespace kelvane::inline platform
