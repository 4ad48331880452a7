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
    Level(std::string entryName, FileDescriptor opened)
        : name(std::move(entryName)), folder(std::move(opened)) {}

    std::string name;  // within the level above
    FolderIdentity identity{};
    FileDescriptor folder;  // open while held, and always for the deepest level
    // Where the listing goes on, and the non-empty subfolders of the batch read last, still to be
    // entered: each entry is read once a pass, however many subfolders are entered meanwhile.
    off_t position = 0;
    std::vector<std::string> subfolders;
    // Whether the pass under way has met any entry. The folder is empty once a whole pass, from
    // its start, meets none.
    bool metEntries = false;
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

// Reads the next batch of the level's listing and removes every entry of it that can go without
// descending; keeps the non-empty subfolders to be entered. Gives an error number with the name
// of the entry it concerns (none for a failed read), or 0; `ended` when the listing held no more.
struct Sweep {
    int error = 0;
    std::string name;
    bool ended = true;
};

Sweep sweepBatch(Level& level) {
    const int fd = level.folder.get();
    Sweep result;
    int readError = readDirectoryBatches(
        fd,
        [&](std::span<const EntryName> names) {
            result.ended = false;
            level.metEntries = true;
            for (const EntryName& name : names) {
                if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) {
                    continue;
                }
                if (errno != EISDIR) {
                    result.error = errno;
                    result.name = name.view();
                    return false;
                }
                if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
                    continue;
                }
                if (errno != ENOTEMPTY && errno != EEXIST) {
                    result.error = errno;
                    result.name = name.view();
                    return false;
                }
                level.subfolders.emplace_back(name.view());
            }
            return false;  // one batch at a time
        },
        level.position);
    if (readError != 0) {
        result.error = readError;
        result.name.clear();
        return result;
    }
    if (!result.ended) {
        level.position = ::lseek(fd, 0, SEEK_CUR);
        if (level.position < 0) {
            result.error = errno;
        }
    }
    return result;
}

// Empties the folder `name` of `folder`, leaving the folder itself.
std::expected<void, NSError> removeContents(const FolderHandle& folder, EntryName name) {
    std::vector<Level> levels;
    levels.emplace_back(
        std::string(name.view()),
        FileDescriptor(::openat(folder.descriptor(), name.c_str(), kOpenFolderFlags)));
    if (!levels.back().folder.valid()) {
        return failure(errno, [&] { return folder.pathOf(name); });
    }
    for (;;) {
        Level& deepest = levels.back();
        if (!deepest.subfolders.empty()) {
            const std::string subfolder = std::move(deepest.subfolders.back());
            deepest.subfolders.pop_back();
            Level child(subfolder, FileDescriptor(::openat(deepest.folder.get(), subfolder.c_str(),
                                                           kOpenFolderFlags)));
            if (!child.folder.valid() || !identify(child.folder.get(), child.identity)) {
                if (errno == ENOENT) {
                    continue;  // gone meanwhile
                }
                return failure(errno, [&] { return pathOf(folder, levels, subfolder); });
            }
            if (levels.size() > kHeldLevels) {
                deepest.folder.reset();
            }
            levels.push_back(std::move(child));
            continue;
        }
        Sweep swept = sweepBatch(deepest);
        if (swept.error != 0) {
            return failure(swept.error, [&] { return pathOf(folder, levels, swept.name); });
        }
        if (!swept.ended) {
            continue;
        }
        if (deepest.metEntries) {
            // Anything added meanwhile, or passed over by a listing that changed under it, is
            // met by one more pass from the start.
            deepest.position = 0;
            deepest.metEntries = false;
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
