#include "platform/foundation/FolderRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/FileDescriptor.h"

namespace {

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

struct Level {
    std::string name;  // within its parent
    FolderIdentity identity;
};

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool identify(int fd, FolderIdentity& identity) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    identity = {status.st_dev, status.st_ino};
    return true;
}

std::string pathOf(const std::string& top, const std::vector<Level>& levels,
                   std::string_view name = {}) {
    std::string path = top;
    for (const Level& level : levels) {
        path += "/" + level.name;
    }
    if (!name.empty()) {
        path += "/";
        path += name;
    }
    return path;
}

// Removes every entry of the open folder that can go without descending. Gives the name of a
// non-empty subfolder to descend into (empty when none is left), or an error number.
struct Sweep {
    int error = 0;
    std::string subfolder;
};

Sweep sweep(int fd) {
    Sweep result;
    int readError = readDirectoryNames(fd, [&](std::string_view entry) {
        std::string name(entry);
        if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) {
            return true;
        }
        if (errno != EISDIR) {
            result.error = errno;
            result.subfolder = name;
            return false;
        }
        if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
            return true;
        }
        if (errno != ENOTEMPTY && errno != EEXIST) {
            result.error = errno;
        }
        result.subfolder = name;
        return false;
    });
    if (readError != 0) {
        result.error = readError;
        result.subfolder.clear();
    }
    return result;
}

}  // namespace

std::expected<void, NSError> removeFolderWithContents(const std::string& path) {
    FileDescriptor top(::open(path.c_str(), kOpenFolderFlags));
    if (!top.valid()) {
        return std::unexpected(NSError::posix(errno, "remove", path));
    }
    std::vector<Level> levels;  // the folders below `top` that are being emptied
    FileDescriptor current;     // the deepest of them, once there is one
    for (;;) {
        int fd = levels.empty() ? top.get() : current.get();
        Sweep swept = sweep(fd);
        if (swept.error != 0) {
            return std::unexpected(
                NSError::posix(swept.error, "remove", pathOf(path, levels, swept.subfolder)));
        }
        if (!swept.subfolder.empty()) {
            FileDescriptor child(::openat(fd, swept.subfolder.c_str(), kOpenFolderFlags));
            Level level{swept.subfolder, {}};
            if (!child.valid() || !identify(child.get(), level.identity)) {
                if (errno == ENOENT) {
                    continue;
                }
                return std::unexpected(
                    NSError::posix(errno, "remove", pathOf(path, levels, swept.subfolder)));
            }
            levels.push_back(std::move(level));
            current = std::move(child);
            continue;
        }
        if (levels.empty()) {
            break;
        }
        // The deepest folder is empty: go up through ".." and check that it leads back to the
        // folder we came from, so a folder moved meanwhile cannot lead the removal elsewhere.
        Level emptied = std::move(levels.back());
        levels.pop_back();
        FileDescriptor parent;
        if (!levels.empty()) {
            parent.reset(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            FolderIdentity identity;
            if (!parent.valid() || !identify(parent.get(), identity) ||
                identity != levels.back().identity) {
                return std::unexpected(NSError::posix(parent.valid() ? ESTALE : errno, "remove",
                                                      pathOf(path, levels)));
            }
        }
        current.reset();
        int parentFd = levels.empty() ? top.get() : parent.get();
        if (::unlinkat(parentFd, emptied.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            return std::unexpected(
                NSError::posix(errno, "remove", pathOf(path, levels, emptied.name)));
        }
        current = std::move(parent);
    }
    top.reset();
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
        return std::unexpected(NSError::posix(errno, "remove", path));
    }
    return {};
}
