#include "platform/foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/foundation/DefaultFileManager.h"
#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FolderRemoval.h"
#include "platform/foundation/FolderScope.h"
#include "platform/foundation/HostProcess.h"

namespace {

std::shared_ptr<NSFileManager> realManager() {
    static auto* manager = new std::shared_ptr<NSFileManager>(std::make_shared<NSFileManager>());
    return *manager;
}

std::unexpected<NSError> failure(std::string_view action, const std::string& path) {
    return std::unexpected(NSError::posix(errno, action, path));
}

bool isFolder(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
    std::shared_ptr<NSFileManager> replacement = DefaultFileManager::shared().replacement();
    return replacement ? replacement : realManager();
}

std::shared_ptr<NSFileManager> NSFileManager::exchangeDefaultManager(
    TestKey, std::shared_ptr<NSFileManager> manager) {
    return DefaultFileManager::shared().exchange(std::move(manager));
}

bool NSFileManager::fileExistsAtPath(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::expected<std::vector<std::string>, NSError> NSFileManager::contentsOfDirectoryAtPath(
    const std::string& path) {
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return failure("list the folder", path);
    }
    std::vector<std::string> names;
    int error = readDirectoryNames(folder.get(), [&names](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    if (error != 0) {
        return std::unexpected(NSError::posix(error, "list the folder", path));
    }
    return names;
}

std::expected<NSFileAttributes, NSError> NSFileManager::attributesOfItemAtPath(
    const std::string& path) {
    struct stat status;
    const FolderScope::Lookup item = FolderScope::lookUp(path);
    if (::fstatat(item.folder, item.name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure("read the attributes of", path);
    }
    return NSFileAttributes{.fileSize = static_cast<uint64_t>(status.st_size)};
}

std::expected<void, NSError> NSFileManager::removeItemAtPath(const std::string& path) {
    // A file or link goes with one call; only a folder needs more.
    const FolderScope::Lookup item = FolderScope::lookUp(path);
    if (::unlinkat(item.folder, item.name, 0) == 0) {
        return {};
    }
    if (errno != EISDIR) {
        return failure("remove", path);
    }
    if (::unlinkat(item.folder, item.name, AT_REMOVEDIR) == 0) {
        return {};
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        return failure("remove", path);
    }
    return removeFolderWithContents(path);
}

std::optional<NSURL> NSFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) {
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
        std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0) {
            int error = errno;
            if (error != EEXIST || !isFolder(prefix)) {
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
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    return file.valid();
}
