/*
 * Stands in front of the real file manager: each overridden operation is first recorded, may run
 * an action set by the test, and then either fails with a chosen error number or goes on to the
 * real file system. Failures and actions are looked up by the kind of call together with its exact
 * path, so other paths are untouched. One mutex guards the settings and the records, so a test can
 * set and read them while other threads use the manager.
 */
#include "tests/support/FaultInjectingFileManager.h"

#include "platform/dispatch/MainRunLoop.h"

namespace kelvane {

namespace {

const char* actionOf(FaultInjectingFileManager::Call call) {
    using Call = FaultInjectingFileManager::Call;
    switch (call) {
        case Call::Exists:
            return "test";
        case Call::Open:
            return "open the folder";
        case Call::Listing:
            return "list the folder";
        case Call::Attributes:
            return "read the attributes of";
        case Call::Removal:
            return "remove";
        case Call::Container:
            return "find the container of";
        case Call::CreateDirectory:
            return "create the folder";
        case Call::CreateFile:
            return "create the file";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "use";
}

}  // namespace

// A later call for the same key replaces the number, and 0 lifts the failure, because check
// reports 0 as no error.
void FaultInjectingFileManager::fail(Call call, const std::string& path, int errorNumber) {
    std::lock_guard lock(mutex_);
    errorNumbers_[{call, path}] = errorNumber;
}

// The action stays set and runs at every matching call, not just the first, and also when that
// call is set to fail.
void FaultInjectingFileManager::before(Call call, const std::string& path,
                                       std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_[{call, path}] = std::move(action);
}

int FaultInjectingFileManager::count(Call call) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

std::vector<std::pair<FaultInjectingFileManager::Call, std::string>>
FaultInjectingFileManager::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// In order of use, with a path repeated for each call that used it.
std::vector<std::string> FaultInjectingFileManager::pathsUsedOnMainThread() const {
    std::lock_guard lock(mutex_);
    return mainThreadPaths_;
}

// Gives the error number to fail with, or 0 to go on. The call is recorded in either case, so
// counts include the calls made to fail.
int FaultInjectingFileManager::check(Call call, const std::string& path) {
    std::function<void()> action;
    int error = 0;
    {
        std::lock_guard lock(mutex_);
        ++counts_[call];
        calls_.emplace_back(call, path);
        if (MainRunLoop::isMainThread()) {
            mainThreadPaths_.push_back(path);
        }
        // Read before the action runs, so a failure that the action sets for this same key takes
        // effect from the next call.
        auto failure = errorNumbers_.find({call, path});
        error = failure == errorNumbers_.end() ? 0 : failure->second;
        auto pending = actions_.find({call, path});
        if (pending != actions_.end()) {
            // Copied out to be run after the lock is released: an action may itself call fail,
            // count or a file operation, each of which takes the mutex.
            action = pending->second;
        }
    }
    if (action) {
        action();
    }
    return error;
}

// `pass` is the real operation and runs only when no failure is set, so an injected failure leaves
// the disk as it was. Its result type is also the type the error is returned in.
template <typename Pass>
auto FaultInjectingFileManager::failOrPass(Call call, const std::string& path, Pass pass)
    -> decltype(pass()) {
    if (int error = check(call, path)) {
        return std::unexpected(NSError::posix(error, actionOf(call), path));
    }
    return pass();
}

bool FaultInjectingFileManager::fileExistsAtPath(const std::string& path) {
    // A bool has no room for the error number, so any failure set here reads as "does not exist".
    // The qualified call reaches the base version; an unqualified one would come back to this
    // override without end.
    return check(Call::Exists, path) == 0 && NSFileManager::fileExistsAtPath(path);
}

std::expected<std::vector<std::string>, NSError>
FaultInjectingFileManager::contentsOfDirectoryAtPath(const std::string& path) {
    return failOrPass(Call::Listing, path,
                      [&] { return NSFileManager::contentsOfDirectoryAtPath(path); });
}

std::expected<NSFileAttributes, NSError> FaultInjectingFileManager::attributesOfItemAtPath(
    const std::string& path) {
    return failOrPass(Call::Attributes, path,
                      [&] { return NSFileManager::attributesOfItemAtPath(path); });
}

std::expected<void, NSError> FaultInjectingFileManager::removeItemAtPath(const std::string& path) {
    return failOrPass(Call::Removal, path, [&] { return NSFileManager::removeItemAtPath(path); });
}

std::expected<FolderHandle, NSError> FaultInjectingFileManager::openFolderAtPath(
    const std::string& path) {
    return failOrPass(Call::Open, path, [&] { return NSFileManager::openFolderAtPath(path); });
}

std::expected<FolderHandle, NSError> FaultInjectingFileManager::openSubfolder(
    const FolderHandle& folder, EntryName name) {
    // Looked up by the full path of the entry, so one failure set for Open covers a folder whether
    // it is opened by path or through its parent's handle.
    return failOrPass(Call::Open, folder.pathOf(name),
                      [&] { return NSFileManager::openSubfolder(folder, name); });
}

bool FaultInjectingFileManager::fileExistsInFolder(const FolderHandle& folder, EntryName name) {
    return check(Call::Exists, folder.pathOf(name)) == 0 &&
           NSFileManager::fileExistsInFolder(folder, name);
}

std::expected<std::vector<std::string>, NSError> FaultInjectingFileManager::contentsOfFolder(
    const FolderHandle& folder) {
    return failOrPass(Call::Listing, folder.path(),
                      [&] { return NSFileManager::contentsOfFolder(folder); });
}

std::expected<void, NSError> FaultInjectingFileManager::contentsOfFolderInBatches(
    const FolderHandle& folder, const NSFolderBatchVisitor& visit) {
    // Checked once for the whole listing: a failure comes before the first batch is visited, never
    // between batches.
    return failOrPass(Call::Listing, folder.path(),
                      [&] { return NSFileManager::contentsOfFolderInBatches(folder, visit); });
}

std::expected<NSFileAttributes, NSError> FaultInjectingFileManager::attributesOfItemInFolder(
    const FolderHandle& folder, EntryName name) {
    return failOrPass(Call::Attributes, folder.pathOf(name),
                      [&] { return NSFileManager::attributesOfItemInFolder(folder, name); });
}

std::expected<void, NSError> FaultInjectingFileManager::removeItemInFolder(
    const FolderHandle& folder, EntryName name) {
    return failOrPass(Call::Removal, folder.pathOf(name),
                      [&] { return NSFileManager::removeItemInFolder(folder, name); });
}

std::expected<void, NSError> FaultInjectingFileManager::createDirectoryAtPath(
    const std::string& path, bool withIntermediateDirectories) {
    return failOrPass(Call::CreateDirectory, path, [&] {
        return NSFileManager::createDirectoryAtPath(path, withIntermediateDirectories);
    });
}

std::optional<NSURL> FaultInjectingFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) {
    // The key here is the group identifier and not a path, so failures for Container must be set
    // under that identifier.
    if (check(Call::Container, groupIdentifier) != 0) {
        return std::nullopt;
    }
    return NSFileManager::containerURLForSecurityApplicationGroupIdentifier(groupIdentifier);
}

bool FaultInjectingFileManager::createFileAtPath(const std::string& path) {
    return check(Call::CreateFile, path) == 0 && NSFileManager::createFileAtPath(path);
}

// inForce_ is made from manager_, so manager_ has to be declared first in the class: members are
// initialised in the order of declaration, not of this list.
ScopedFaultInjection::ScopedFaultInjection()
    : manager_(std::make_shared<FaultInjectingFileManager>()), inForce_(manager_) {}

}  // namespace kelvane
