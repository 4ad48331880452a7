#include "sim/PurgeableFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "appdata/DataFolderLayout.h"

namespace kelvane {

namespace {

// Whether the entry `name` of the folder has the immutable or append-only flag, which keeps
// even root from removing it.
bool unchangeable(int folder, const char* name) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        return false;
    }
    const int entry =
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (entry < 0) {
        return false;
    }
    int flags = 0;
    const bool got = ::ioctl(entry, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(entry);
    return got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// The most entries one listing of a media folder reads: more than ten times the 300,000 entries
// of the largest cache measured, so that only a folder whose listing never ends meets it, and
// the walk still ends.
constexpr std::size_t kMostEntriesListed = 4'000'000;

// Calls `visit(folder, name)` with each purgeable name of the folder in the order it lists them,
// `folder` being the folder's descriptor, until `visit` gives false or kMostEntriesListed
// entries were read. False, with errno set, when the folder cannot be listed.
template <typename Visit>
bool forEachPurgeable(const std::string& mediaFolder, Visit visit) {
    DIR* folder = ::opendir(mediaFolder.c_str());
    if (folder == nullptr) {
        return false;
    }
    std::size_t read = 0;
    for (const dirent* entry = nullptr;
         read < kMostEntriesListed && (entry = ::readdir(folder)) != nullptr; ++read) {
        if (isPurgeable(entry->d_name) && !visit(::dirfd(folder), entry->d_name)) {
            break;
        }
    }
    ::closedir(folder);
    return true;
}

}  // namespace

std::optional<std::size_t> countPurgeable(const std::string& mediaFolder) {
    std::size_t count = 0;
    if (!forEachPurgeable(mediaFolder, [&](int, const char*) {
            ++count;
            return true;
        })) {
        return std::nullopt;
    }
    return count;
}

std::optional<PurgeableNames> PurgeableNames::list(const std::string& mediaFolder) {
    PurgeableNames names;
    names.folder_ = mediaFolder;
    if (!forEachPurgeable(mediaFolder, [&](int, const char* name) {
            names.starts_.push_back(names.names_.size());
            names.names_.append(name);
            names.names_.push_back('\0');
            return true;
        })) {
        return std::nullopt;
    }
    return names;
}

std::optional<std::size_t> PurgeableNames::left() const {
    const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return std::nullopt;
    }
    const auto there = [&](std::size_t index) {
        struct stat status {};
        return ::fstatat(folder, names_.c_str() + starts_[index], &status, AT_SYMLINK_NOFOLLOW) ==
               0;
    };
    // The first name still there, as if every name before it is gone and every one after it is
    // not.
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (there(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    // A few names on either side show whether it is so. The removals go on meanwhile, so the
    // names after the first one there are looked at well beyond it: at 300,000 removals a
    // second the looks are over before the removals get that far.
    constexpr std::size_t kLooks = 16;
    constexpr std::size_t kLeeway = 4096;
    const std::size_t keptFrom = low + std::max(kLeeway, (starts_.size() - low) / 4);
    bool inOrder = true;
    for (std::size_t look = 0; look < kLooks && inOrder; ++look) {
        const std::size_t gone = low * look / kLooks;
        const std::size_t kept =
            keptFrom + (starts_.size() - std::min(keptFrom, starts_.size())) * look / kLooks;
        inOrder = (gone >= low || !there(gone)) && (kept >= starts_.size() || there(kept));
    }
    ::close(folder);
    if (!inOrder) {
        return std::nullopt;
    }
    return starts_.size() - low;
}

std::optional<std::string> removalRefusal(const std::string& mediaFolder) {
    if (::faccessat(AT_FDCWD, mediaFolder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return std::string(std::strerror(errno));
    }
    std::optional<std::string> refusal;
    // The first purgeable entry only: the removals go in the order the folder lists them.
    if (!forEachPurgeable(mediaFolder, [&](int folder, const char* name) {
            if (unchangeable(folder, name)) {
                refusal = std::string(name) + " is immutable";
            }
            return false;
        })) {
        return std::string(std::strerror(errno));
    }
    return refusal;
}

}  // namespace kelvane
