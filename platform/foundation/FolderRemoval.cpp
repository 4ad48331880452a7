#include "platform/foundation/FolderRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/foundation/DirectoryReader.h"
#include "platform/foundation/NSStringPath.h"
#include "posix/FileDescriptor.h"

namespace kelvane::inline platform {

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

    std::string name;       // within the level above
    FileDescriptor folder;  // open while held, and always for the deepest level
    // Taken when the folder is closed, to open it again through ".." where its listing stopped.
    FolderIdentity identity{};
    off_t position = 0;
    // The non-empty subfolders of the batch read last, still to be entered: the listing goes on
    // after them where it stopped, so each entry is read once a pass.
    std::vector<std::string> subfolders;
    // Whether the pass under way, from the folder's start, has met any entry.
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
    result.error = readDirectoryBatches(fd, [&](std::span<const EntryName> names) {
        result.ended = false;
        level.metEntries = true;
        for (const EntryName& name : names) {
            // A folder listed as one is entered at once: trying to remove it first would fail
            // twice for every folder that holds anything.
            if (name.listedKind() == ListedKind::folderKind) {
                level.subfolders.emplace_back(name.view());
                continue;
            }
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
    });
    // Entered from the back, so in the order listed.
    std::reverse(level.subfolders.begin(), level.subfolders.end());
    return result;
}

// Reads the level's listing again from its start: a folder that is still not empty when its
// listing has ended holds entries added meanwhile, or passed over by a listing that changed
// under it.
int startOver(Level& level) {
    level.metEntries = false;
    return ::lseek(level.folder.get(), 0, SEEK_SET) < 0 ? errno : 0;
}

// Closes a folder that has a deeper one open below it, keeping what opens it again where its
// listing stopped.
int closeLevel(Level& level) {
    if (!identify(level.folder.get(), level.identity)) {
        return errno;
    }
    level.position = ::lseek(level.folder.get(), 0, SEEK_CUR);
    if (level.position < 0) {
        return errno;
    }
    level.folder.reset();
    return 0;
}

// Opens the level above the emptied one again through "..", and checks that it leads back to
// the folder the removal came from, so that a folder moved meanwhile cannot lead it elsewhere.
int reopenAbove(Level& above, const Level& emptied) {
    FileDescriptor up(::openat(emptied.folder.get(), "..", kOpenFolderFlags));
    FolderIdentity identity;
    if (!up.valid() || !identify(up.get(), identity)) {
        return errno;
    }
    if (identity != above.identity) {
        return ESTALE;
    }
    if (::lseek(up.get(), above.position, SEEK_SET) < 0) {
        return errno;
    }
    above.folder = std::move(up);
    return 0;
}

// Opens the subfolder `name` of the deepest level. When the process has no descriptor to spare,
// the held levels between the top one and the deepest are closed, to be opened again through ".."
// on the way up, and the open is tried once more: a deep tree then goes with three descriptors.
FileDescriptor openSubfolder(std::vector<Level>& levels, const std::string& name) {
    const int deepest = levels.back().folder.get();
    FileDescriptor opened(::openat(deepest, name.c_str(), kOpenFolderFlags));
    if (opened.valid() || (errno != EMFILE && errno != ENFILE)) {
        return opened;
    }
    const int shortage = errno;
    bool released = false;
    for (std::size_t i = 1; i + 1 < levels.size(); ++i) {
        if (!levels[i].folder.valid()) {
            continue;
        }
        if (const int error = closeLevel(levels[i]); error != 0) {
            errno = error;
            return opened;
        }
        released = true;
    }
    if (!released) {
        errno = shortage;
        return opened;
    }
    return FileDescriptor(::openat(deepest, name.c_str(), kOpenFolderFlags));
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
            Level child(subfolder, openSubfolder(levels, subfolder));
            if (!child.folder.valid()) {
                if (errno == ENOENT) {
                    continue;  // gone meanwhile
                }
                // Listed as a folder but something else now (a link, say): it goes as it is,
                // never followed.
                if ((errno == ENOTDIR || errno == ELOOP) &&
                    (::unlinkat(deepest.folder.get(), subfolder.c_str(), 0) == 0 ||
                     errno == ENOENT)) {
                    continue;
                }
                return failure(errno, [&] { return pathOf(folder, levels, subfolder); });
            }
            if (levels.size() > kHeldLevels) {
                if (int error = closeLevel(deepest); error != 0) {
                    return failure(error, [&] { return pathOf(folder, levels); });
                }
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
        if (levels.size() == 1) {
            // The folder itself is removed by the caller; one more pass from the start shows
            // that nothing is left in it.
            if (!deepest.metEntries) {
                return {};
            }
            if (int error = startOver(deepest); error != 0) {
                return failure(error, [&] { return pathOf(folder, levels); });
            }
            continue;
        }
        // The deepest folder's listing has ended: remove the folder from the one above, which is
        // opened again when it was closed. A folder that is not empty yet is read again.
        Level& above = levels[levels.size() - 2];
        if (!above.folder.valid()) {
            if (int error = reopenAbove(above, deepest); error != 0) {
                levels.pop_back();
                return failure(error, [&] { return pathOf(folder, levels); });
            }
        }
        if (::unlinkat(above.folder.get(), deepest.name.c_str(), AT_REMOVEDIR) == 0 ||
            errno == ENOENT) {
            levels.pop_back();
            continue;
        }
        if ((errno == ENOTEMPTY || errno == EEXIST) && deepest.metEntries) {
            if (int error = startOver(deepest); error != 0) {
                return failure(error, [&] { return pathOf(folder, levels); });
            }
            continue;
        }
        const int error = errno;
        const std::string emptied = std::move(deepest.name);
        levels.pop_back();
        return failure(error, [&] { return pathOf(folder, levels, emptied); });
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

}  // namespace kelvane::inline platform
