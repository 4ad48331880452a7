#include "platform/foundation/FolderRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/NSStringPath.h"

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many folders, from the top one down, stay open while a folder's contents are removed.
// Deeper ones are closed when the removal descends further, so a deep tree takes few of the
// host's descriptors.
constexpr std::size_t kHeldLevels = 16;

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

// One folder being emptied, below the folder that holds the removed entry.
struct Level {
    std::string name;  // within the level above
    FolderIdentity identity;
    FileDescriptor folder;  // open while held, and always for the deepest level
};

bool identify(int fd, FolderIdentity& identity) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    identity = {status.st_dev, status.st_ino};
    return true;
}

// The error number is taken before the path is formed: forming it may change errno.
template <typename Path>
std::unexpected<NSError> failure(int errorNumber, Path&& path) {
    return std::unexpected(NSError::posix(errorNumber, "remove", path()));
}

// The path of the levels' deepest folder, or of `name` in it, for error texts.
std::string pathOf(const FolderHandle& folder, const std::vector<Level>& levels,
                   std::string_view name = {}) {
    std::string path = folder.path();
    for (const Level& level : levels) {
        path = stringByAppendingPathComponent(path, level.name);
    }
    return name.empty() ? path : stringByAppendingPathComponent(path, name);
}

// Removes every entry of the open folder that can go without descending. Gives the name of a
// non-empty subfolder to descend into (empty when none is left), or an error number with the
// name of the entry it concerns.
struct Sweep {
    int error = 0;
    std::string subfolder;
};

Sweep sweep(int fd) {
    Sweep result;
    int readError = readDirectoryBatches(fd, [&](std::span<const EntryName> names) {
        for (const EntryName& name : names) {
            if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) {
                continue;
            }
            if (errno != EISDIR) {
                result.error = errno;
                result.subfolder = name.view();
                return false;
            }
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
                continue;
            }
            if (errno != ENOTEMPTY && errno != EEXIST) {
                result.error = errno;
            }
            result.subfolder = name.view();
            return false;
        }
        return true;
    });
    if (readError != 0) {
        result.error = readError;
        result.subfolder.clear();
    }
    return result;
}

// Empties the folder `name` of `folder`, leaving the folder itself.
std::expected<void, NSError> removeContents(const FolderHandle& folder, EntryName name) {
    std::vector<Level> levels;
    levels.push_back(
        {std::string(name.view()),
         {},
         FileDescriptor(::openat(folder.descriptor(), name.c_str(), kOpenFolderFlags))});
    if (!levels.back().folder.valid()) {
        return failure(errno, [&] { return folder.pathOf(name); });
    }
    for (;;) {
        Level& deepest = levels.back();
        Sweep swept = sweep(deepest.folder.get());
        if (swept.error != 0) {
            return failure(swept.error, [&] { return pathOf(folder, levels, swept.subfolder); });
        }
        if (!swept.subfolder.empty()) {
            Level child{swept.subfolder,
                        {},
                        FileDescriptor(::openat(deepest.folder.get(), swept.subfolder.c_str(),
                                                kOpenFolderFlags))};
            if (!child.folder.valid() || !identify(child.folder.get(), child.identity)) {
                if (errno == ENOENT) {
                    continue;  // gone meanwhile: sweep again
                }
                return failure(errno, [&] { return pathOf(folder, levels, swept.subfolder); });
            }
            if (levels.size() > kHeldLevels) {
                deepest.folder.reset();
            }
            levels.push_back(std::move(child));
            continue;
        }
        if (levels.size() == 1) {
            return {};
        }
        // The deepest folder is empty: remove it from the one above, which is open when held.
        // Otherwise go up through ".." and check that it leads back to the folder we came from,
        // so that a folder moved meanwhile cannot lead the removal elsewhere.
        Level emptied = std::move(levels.back());
        levels.pop_back();
        Level& above = levels.back();
        if (!above.folder.valid()) {
            FileDescriptor up(::openat(emptied.folder.get(), "..", kOpenFolderFlags));
            FolderIdentity identity;
            if (!up.valid() || !identify(up.get(), identity) || identity != above.identity) {
                return failure(up.valid() ? ESTALE : errno, [&] { return pathOf(folder, levels); });
            }
            above.folder = std::move(up);
        }
        emptied.folder.reset();
        if (::unlinkat(above.folder.get(), emptied.name.c_str(), AT_REMOVEDIR) != 0 &&
            errno != ENOENT) {
            return failure(errno, [&] { return pathOf(folder, levels, emptied.name); });
        }
    }
}

}  // namespace

std::expected<void, NSError> removeEntry(const FolderHandle& folder, EntryName name) {
    const int parent = folder.descriptor();
    // A file or link goes with one call; only a folder needs more.
    if (::unlinkat(parent, name.c_str(), 0) == 0) {
        return {};
    }
    if (errno != EISDIR) {
        return failure(errno, [&] { return folder.pathOf(name); });
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) {
        return {};
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
        return failure(errno, [&] { return folder.pathOf(name); });
    }
    if (auto emptied = removeContents(folder, name); !emptied) {
        return emptied;
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        return failure(errno, [&] { return folder.pathOf(name); });
    }
    return {};
}
