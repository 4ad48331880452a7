#include "sim/PurgeableFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

std::optional<std::size_t> countPurgeable(const std::string& mediaFolder) {
    DIR* folder = ::opendir(mediaFolder.c_str());
    if (folder == nullptr) {
        return std::nullopt;
    }
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (isPurgeable(entry->d_name)) {
            ++count;
        }
    }
    ::closedir(folder);
    return count;
}

std::optional<std::string> removalRefusal(const std::string& mediaFolder) {
    if (::faccessat(AT_FDCWD, mediaFolder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return std::string(std::strerror(errno));
    }
    DIR* folder = ::opendir(mediaFolder.c_str());
    if (folder == nullptr) {
        return std::string(std::strerror(errno));
    }
    std::optional<std::string> refusal;
    while (const dirent* entry = ::readdir(folder)) {
        if (isPurgeable(entry->d_name)) {
            if (unchangeable(::dirfd(folder), entry->d_name)) {
                refusal = std::string(entry->d_name) + " is immutable";
            }
            break;
        }
    }
    ::closedir(folder);
    return refusal;
}

}  // namespace kelvane
