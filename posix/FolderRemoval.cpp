#include "posix/FolderRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "posix/DirectoryStream.h"
#include "posix/FileDescriptor.h"
#include "posix/FolderDescriptor.h"

namespace kelvane {

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How many folders, from the top one down, stay open while a folder's contents are removed.
// Deeper ones are closed when the removal descends further, so a deep tree takes few of the
// host's descriptors.
constexpr std::size_t kHeldLevels = 16;

// How many times at most a folder's listing is read from its start. Removing the entries a
// listing has given hides none of the others from it (a listing gives every entry that is neither
// added nor removed meanwhile), so one listing empties a folder that nothing else writes to; a
// second finds what was added during the first, a third what was added during the second. A
// folder still not empty then is being filled as fast as it is emptied, and its removal fails
// rather than race the writer for ever.
constexpr int kListingsPerFolder = 3;

struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> identify(int fd) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        return std::nullopt;
    }
    return FolderIdentity{status.st_dev, status.st_ino};
}

// The names of listed subfolders still to be entered, in the order listed, each with its NUL.
class PendingNames {
  public:
    void add(std::string_view name) {
        if (empty()) {
            names_.clear();
            next_ = 0;
        }
        names_.append(name);
        names_.push_back('\0');
    }
    bool empty() const { return next_ == names_.size(); }
    std::string take() {
        std::string name(names_.c_str() + next_);
        next_ += name.size() + 1;
        return name;
    }

  private:
    std::string names_;
    std::size_t next_ = 0;
};

// One folder being emptied: the removed entry itself, or a folder below it.
struct Level {
    Level(std::string entryName, DirectoryStream opened)
        : name(std::move(entryName)), folder(std::move(opened)) {}

    std::string name;                       // within the level above
    std::optional<DirectoryStream> folder;  // open while held, and always for the deepest level
    FolderIdentity identity{};              // taken when closed, to check it when opened again
    PendingNames subfolders;
    bool listed = false;  // the listing under way has ended
    int listings = 1;     // how many times the listing was started from the folder's start
};

// What became of an entry that was to be removed with one call.
enum class Attempt { Removed, Gone, FullFolder, Failed };

// Removes a file, link, special file or empty folder; tells a folder that holds something apart.
// `error` is set when it fails.
Attempt removeUnlessFullFolder(int folder, const char* name, int& error) {
    if (::unlinkat(folder, name, 0) == 0) {
        return Attempt::Removed;
    }
    if (errno == ENOENT) {
        return Attempt::Gone;
    }
    // Linux refuses to unlink a folder with EISDIR, BSD-derived kernels with EPERM, which also
    // stands for an entry that may not be removed at all: removing it as a folder tells which.
    if (errno != EISDIR && errno != EPERM) {
        error = errno;
        return Attempt::Failed;
    }
    const int unlinkError = errno;
    if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) {
        return Attempt::Removed;
    }
    if (errno == ENOENT) {
        return Attempt::Gone;
    }
    if (errno == ENOTEMPTY || errno == EEXIST) {
        return Attempt::FullFolder;
    }
    error = errno == ENOTDIR ? unlinkError : errno;
    return Attempt::Failed;
}

// Empties the folder `name` of the folder open at `parent` and removes it.
class Removal {
  public:
    Removal(int parent, EntryName name) : parent_(parent), name_(name) {}

    std::expected<void, RemovalFailure> run() {
        FileDescriptor top(::openat(parent_, name_.c_str(), kOpenFolderFlags));
        if (!top.valid()) {
            return std::unexpected(RemovalFailure{errno, std::string(name_.view())});
        }
        auto stream = DirectoryStream::open(std::move(top));
        if (!stream) {
            return std::unexpected(RemovalFailure{stream.error(), std::string(name_.view())});
        }
        levels_.emplace_back(std::string(name_.view()), std::move(*stream));
        while (!levels_.empty()) {
            Level& deepest = levels_.back();
            std::optional<RemovalFailure> failed;
            if (!deepest.subfolders.empty()) {
                failed = enter(deepest.subfolders.take());
            } else if (!deepest.listed) {
                failed = sweep(levels_.size() - 1);
            } else {
                failed = removeDeepest();
            }
            if (failed) {
                return std::unexpected(std::move(*failed));
            }
        }
        return {};
    }

  private:
    // The path of the level at `depth`, or of `name` in it, relative to the parent.
    RemovalFailure failure(int error, std::size_t depth, std::string_view name = {}) const {
        std::string path;
        for (std::size_t i = 0; i <= depth; ++i) {
            if (i > 0) {
                path += '/';
            }
            path += levels_[i].name;
        }
        if (!name.empty()) {
            path += '/';
            path += name;
        }
        return {error, std::move(path)};
    }

    // Reads the next batch of the level's listing and removes every entry of it that can go
    // without descending; keeps the subfolders that hold something, to be entered in turn.
    std::optional<RemovalFailure> sweep(std::size_t depth) {
        Level& level = levels_[depth];
        auto read = level.folder->read(batch_);
        if (!read) {
            return failure(read.error(), depth);
        }
        if (!*read) {
            level.listed = true;
            return std::nullopt;
        }
        const int fd = level.folder->descriptor();
        for (const EntryName& name : batch_.names()) {
            // A folder listed as one is entered at once: trying to remove it first would fail
            // twice for every folder that holds anything.
            if (name.listedKind() == ListedKind::Folder) {
                level.subfolders.add(name.view());
                continue;
            }
            int error = 0;
            switch (removeUnlessFullFolder(fd, name.c_str(), error)) {
                case Attempt::Removed:
                case Attempt::Gone:
                    break;
                case Attempt::FullFolder:
                    level.subfolders.add(name.view());
                    break;
                case Attempt::Failed:
                    return failure(error, depth, name.view());
            }
        }
        return std::nullopt;
    }

    // Reads the rest of the level's listing, so that it can be closed without losing its place,
    // and closes it.
    std::optional<RemovalFailure> close(std::size_t depth) {
        Level& level = levels_[depth];
        while (!level.listed) {
            if (auto failed = sweep(depth)) {
                return failed;
            }
        }
        const std::optional<FolderIdentity> identity = identify(level.folder->descriptor());
        if (!identity) {
            return failure(errno, depth);
        }
        level.identity = *identity;
        level.folder.reset();
        return std::nullopt;
    }

    // Opens the subfolder `name` of the deepest level. When the process has no descriptor to
    // spare, the held levels between the top one and the deepest are closed, to be opened again
    // through ".." on the way up, and the open is tried once more: a deep tree then goes with
    // three descriptors. `failed` is set when closing them fails.
    FileDescriptor openSubfolder(const std::string& name, std::optional<RemovalFailure>& failed) {
        const int deepest = levels_.back().folder->descriptor();
        FileDescriptor opened(::openat(deepest, name.c_str(), kOpenFolderFlags));
        if (opened.valid() || (errno != EMFILE && errno != ENFILE)) {
            return opened;
        }
        const int shortage = errno;
        bool released = false;
        for (std::size_t depth = 1; depth + 1 < levels_.size(); ++depth) {
            if (levels_[depth].folder) {
                if ((failed = close(depth))) {
                    return opened;
                }
                released = true;
            }
        }
        if (!released) {
            errno = shortage;
            return opened;
        }
        return FileDescriptor(::openat(deepest, name.c_str(), kOpenFolderFlags));
    }

    // Enters the subfolder `name` of the deepest level. One below the held levels is entered
    // only once the deepest level is read to its end, which is then closed.
    std::optional<RemovalFailure> enter(const std::string& name) {
        const std::size_t depth = levels_.size() - 1;
        const bool beyondHeld = levels_.size() >= kHeldLevels;
        if (beyondHeld) {
            Level& level = levels_[depth];
            while (!level.listed) {
                if (auto failed = sweep(depth)) {
                    return failed;
                }
            }
        }
        std::optional<RemovalFailure> failed;
        FileDescriptor opened = openSubfolder(name, failed);
        if (failed) {
            return failed;
        }
        if (!opened.valid()) {
            if (errno == ENOENT) {
                return std::nullopt;  // gone meanwhile
            }
            // Listed as a folder but something else now (a link, say): it goes as it is, never
            // followed.
            const int fd = levels_[depth].folder->descriptor();
            if (errno == ENOTDIR || errno == ELOOP) {
                if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) {
                    return std::nullopt;
                }
                return failure(errno, depth, name);
            }
            // A folder that cannot be opened (one that may not be read, say) may still be empty,
            // and then goes; otherwise the open's error says why it stays.
            const int openError = errno;
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
                return std::nullopt;
            }
            return failure(openError, depth, name);
        }
        auto stream = DirectoryStream::open(std::move(opened));
        if (!stream) {
            return failure(stream.error(), depth, name);
        }
        if (beyondHeld) {
            if ((failed = close(depth))) {
                return failed;
            }
        }
        levels_.emplace_back(name, std::move(*stream));
        return std::nullopt;
    }

    // Opens the level above the deepest again through "..", and checks that it leads back to the
    // folder the removal came from, so that a folder moved meanwhile cannot lead it elsewhere.
    std::optional<RemovalFailure> reopenAbove() {
        const std::size_t depth = levels_.size() - 2;
        Level& above = levels_[depth];
        FileDescriptor up(::openat(levels_.back().folder->descriptor(), "..", kOpenFolderFlags));
        if (!up.valid()) {
            return failure(errno, depth);
        }
        const std::optional<FolderIdentity> identity = identify(up.get());
        if (!identity) {
            return failure(errno, depth);
        }
        if (*identity != above.identity) {
            return failure(ESTALE, depth);
        }
        auto stream = DirectoryStream::open(std::move(up));
        if (!stream) {
            return failure(stream.error(), depth);
        }
        above.folder = std::move(*stream);
        return std::nullopt;
    }

    // The deepest folder's listing has ended and its subfolders are gone: removes it from the
    // folder above, opened again when it was closed. One that is not empty yet holds entries
    // added meanwhile, and is read again from its start, a few times at most.
    std::optional<RemovalFailure> removeDeepest() {
        const std::size_t depth = levels_.size() - 1;
        int above = parent_;
        if (depth > 0) {
            if (!levels_[depth - 1].folder) {
                if (auto failed = reopenAbove()) {
                    return failed;
                }
            }
            above = levels_[depth - 1].folder->descriptor();
        }
        Level& deepest = levels_[depth];
        if (::unlinkat(above, deepest.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
            levels_.pop_back();
            return std::nullopt;
        }
        const int error = errno;
        if ((error != ENOTEMPTY && error != EEXIST) || deepest.listings == kListingsPerFolder) {
            return failure(error, depth);
        }
        if (const int restarted = deepest.folder->restart(); restarted != 0) {
            return failure(restarted, depth);
        }
        ++deepest.listings;
        deepest.listed = false;
        return std::nullopt;
    }

    const int parent_;
    const EntryName name_;
    std::vector<Level> levels_;
    DirectoryBatch batch_;
};

}  // namespace

std::expected<void, RemovalFailure> removeEntry(int folder, EntryName name) {
    if (!isEntryName(name)) {
        return std::unexpected(RemovalFailure{EINVAL, std::string(name.view())});
    }
    int error = 0;
    switch (removeUnlessFullFolder(folder, name.c_str(), error)) {
        case Attempt::Removed:
            return {};
        case Attempt::Gone:
            return std::unexpected(RemovalFailure{ENOENT, std::string(name.view())});
        case Attempt::Failed:
            return std::unexpected(RemovalFailure{error, std::string(name.view())});
        case Attempt::FullFolder:
            break;
    }
    // Running out of memory for the names of a wide folder's subfolders fails this removal alone.
    try {
        return Removal(folder, name).run();
    } catch (const std::bad_alloc&) {
        return std::unexpected(RemovalFailure{ENOMEM, std::string(name.view())});
    }
}

}  // namespace kelvane
