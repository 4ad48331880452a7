#include "platform/foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/LeakedForProcess.h"
#include "platform/foundation/DefaultFileManager.h"
#include "platform/foundation/HostProcess.h"
#include "posix/FileDescriptor.h"
#include "posix/FolderRemoval.h"

namespace kelvane::inline platform {

namespace {

std::shared_ptr<NSFileManager> realManager() {
    static auto& manager =
        leakedForProcess<std::shared_ptr<NSFileManager>>(std::make_shared<NSFileManager>());
    return manager;
}

// Reads errno itself, so call it straight after the failed call, before anything that could change
// errno.
std::unexpected<NSError> failure(std::string_view action, const std::string& path) {
    return std::unexpected(NSError::posix(errno, action, path));
}

bool isFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::expected<FolderHandle, NSError> openFolder(const std::string& path) {
    auto folder = FolderDescriptor::open(AT_FDCWD, path.c_str());
    if (!folder) {
        return std::unexpected(NSError::posix(folder.error(), "open the folder", path));
    }
    return FolderHandle(std::move(*folder), path);
}

std::expected<void, NSError> listInBatches(const FolderHandle& folder,
                                           const NSFolderBatchVisitor& visit) {
    if (const int error = folder.folder().list(visit); error != 0) {
        return std::unexpected(NSError::posix(error, "list the folder", folder.path()));
    }
    return {};
}

std::expected<std::vector<std::string>, NSError> listAll(const FolderHandle& folder) {
    std::vector<std::string> names;
    auto listed = listInBatches(folder, [&names](std::span<const EntryName> batch) {
        // The names are valid only during this call, so each is copied into a string of its own.
        for (const EntryName& name : batch) {
            names.emplace_back(name.view());
        }
        return true;
    });
    // A read that fails midway drops the names gathered so far; a caller never gets a partial list
    // as if it were whole.
    if (!listed) {
        return std::unexpected(std::move(listed.error()));
    }
    return names;
}

std::expected<void, NSError> remove(const FolderHandle& folder, EntryName name) {
    auto removed = removeEntry(folder.descriptor(), name);
    if (!removed) {
        return std::unexpected(
            NSError::posix(removed.error().error, "remove", folder.pathOf(removed.error().path)));
    }
    return {};
}

// The folder that holds the item at `path`, and the item's name in it.
struct Parent {
    std::string folder;
    std::string name;
};

// Splits the text without asking the file system. "/a/b//" gives "/a" and "b", "b" gives "." and
// "b", and "/" gives "/" and an empty name, which the caller must refuse.
Parent parentOf(const std::string& path) {
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.remove_suffix(1);
    }
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) {
        return {".", std::string(trimmed)};
    }
    // For "/a" the slash is at 0, and cutting there would leave an empty folder instead of the
    // root.
    return {slash == 0 ? "/" : std::string(trimmed.substr(0, slash)),
            std::string(trimmed.substr(slash + 1))};
}

}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
    // Fetched once and then tested, so an exchange on another thread in between cannot make the
    // result null.
    std::shared_ptr<NSFileManager> replacement = DefaultFileManager::shared().replacement();
    return replacement ? replacement : realManager();
}

std::shared_ptr<NSFileManager> NSFileManager::exchangeDefaultManager(
    TestKey, std::shared_ptr<NSFileManager> manager) {
    return DefaultFileManager::shared().exchange(std::move(manager));
}

bool NSFileManager::fileExistsAtPath(const std::string& path) {
    // Any failure reads as absent, also when a folder on the way may not be searched.
    return ::access(path.c_str(), F_OK) == 0;
}

std::expected<std::vector<std::string>, NSError> NSFileManager::contentsOfDirectoryAtPath(
    const std::string& path) {
    auto folder = openFolder(path);
    if (!folder) {
        return std::unexpected(std::move(folder.error()));
    }
    return listAll(*folder);
}

std::expected<NSFileAttributes, NSError> NSFileManager::attributesOfItemAtPath(
    const std::string& path) {
    struct stat status;
    // With AT_SYMLINK_NOFOLLOW a link reports the length of its target text: 6 for a link to
    // "/tmp/a".
    if (::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure("read the attributes of", path);
    }
    return NSFileAttributes{.fileSize = static_cast<uint64_t>(status.st_size)};
}

std::expected<void, NSError> NSFileManager::removeItemAtPath(const std::string& path) {
    const Parent parent = parentOf(path);
    auto folder = openFolder(parent.folder);
    if (!folder) {
        return std::unexpected(NSError::posix(folder.error().code(), "remove", path));
    }
    return remove(*folder, parent.name);
}

std::expected<FolderHandle, NSError> NSFileManager::openFolderAtPath(const std::string& path) {
    return openFolder(path);
}

std::expected<FolderHandle, NSError> NSFileManager::openSubfolder(const FolderHandle& folder,
                                                                  EntryName name) {
    auto subfolder = folder.folder().openSubfolder(name);
    if (!subfolder) {
        return std::unexpected(
            NSError::posix(subfolder.error(), "open the folder", folder.pathOf(name)));
    }
    return FolderHandle(std::move(*subfolder), folder.pathOf(name));
}

bool NSFileManager::fileExistsInFolder(const FolderHandle& folder, EntryName name) {
    return folder.folder().contains(name);
}

std::expected<std::vector<std::string>, NSError> NSFileManager::contentsOfFolder(
    const FolderHandle& folder) {
    return listAll(folder);
}

std::expected<void, NSError> NSFileManager::contentsOfFolderInBatches(
    const FolderHandle& folder, const NSFolderBatchVisitor& visit) {
    return listInBatches(folder, visit);
}

std::expected<NSFileAttributes, NSError> NSFileManager::attributesOfItemInFolder(
    const FolderHandle& folder, EntryName name) {
    auto status = folder.folder().status(name);
    if (!status) {
        return std::unexpected(
            NSError::posix(status.error(), "read the attributes of", folder.pathOf(name)));
    }
    return NSFileAttributes{.fileSize = static_cast<uint64_t>(status->st_size)};
}

std::expected<void, NSError> NSFileManager::removeItemInFolder(const FolderHandle& folder,
                                                               EntryName name) {
    return remove(folder, name);
}

std::optional<NSURL> NSFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) {
    // A local copy of the description, which keeps the iterator below valid even if another thread
    // sets a new one.
    HostProcessDescription host = HostProcess::current();
    auto container = host.groupContainers.find(groupIdentifier);
    if (container == host.groupContainers.end()) {
        return std::nullopt;
    }
    return NSURL::fileURLWithPath(container->second);
}

std::expected<void, NSError> NSFileManager::createDirectoryAtPath(
    const std::string& path, bool withIntermediateDirectories) {
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), 0755) != 0) {
            return failure("create the folder", path);
        }
        return {};
    }
    // Create each missing folder from the top down; one that exists already must be a folder.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // The search starts at 1 so that a leading slash makes no prefix of its own: "/a/b" gives
        // "/a", then "/a/b". At the last prefix `end` is npos and substr takes the whole path.
        std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0) {
            // Kept before isFolder runs, because its stat call may overwrite errno.
            int error = errno;
            if (error != EEXIST || !isFolder(prefix)) {
                // EEXIST here means that something other than a folder has the name, so the caller
                // is told ENOTDIR. Folders made higher up before a failure stay.
                return std::unexpected(
                    NSError::posix(error == EEXIST ? ENOTDIR : error, "create the folder", prefix));
            }
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

bool NSFileManager::createFileAtPath(const std::string& path) {
    // O_EXCL makes the check and the creation one step, so of two callers racing for a path only
    // one gets true. A link at the path, even a dangling one, counts as existing.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    return file.valid();
}

}  // namespace kelvane::inline platform
