#include "platform/foundation/PreferencesFileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kelvane::inline platform {

namespace {

constexpr std::chrono::milliseconds kRetry{1};

// Opens the entry itself, never what a link there names: it is what a rename replaces. Only a
// regular file is opened, so that no device is ever opened for writing.
std::expected<FileDescriptor, int> openOrMake(int folder, const std::string& name, bool& made) {
    struct stat entry {};
    made = false;
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return std::unexpected(errno);
        }
        FileDescriptor file(::openat(folder, name.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid()) {
            // Another writer made it meanwhile: the next attempt opens theirs.
            return std::unexpected(errno == EEXIST ? EAGAIN : errno);
        }
        made = true;
        return file;
    }
    if (S_ISLNK(entry.st_mode)) {
        return std::unexpected(ELOOP);
    }
    if (!S_ISREG(entry.st_mode)) {
        return std::unexpected(S_ISDIR(entry.st_mode) ? EISDIR : EINVAL);
    }
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        // Gone meanwhile: the next attempt looks again.
        return std::unexpected(errno == ENOENT ? EAGAIN : errno);
    }
    return file;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::expected<PreferencesFileLock, int> PreferencesFileLock::lock(int folder,
                                                                  const std::string& name,
                                                                  std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        bool made = false;
        std::expected<FileDescriptor, int> file = openOrMake(folder, name, made);
        if (!file && file.error() != EAGAIN) {
            return std::unexpected(file.error());
        }
        bool busy = !file;
        if (file) {
            struct stat status {};
            if (::fstat(file->get(), &status) != 0) {
                return std::unexpected(errno);
            }
            // Something else may have taken the name between the look and the opening.
            if (!S_ISREG(status.st_mode)) {
                return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            }
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (::fcntl(file->get(), F_SETLK, &whole) == 0) {
                // A writer that had the lock before may have replaced the file meanwhile: then
                // this one locked the old file, and tries again on the new one at once.
                struct stat named {};
                if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    sameFile(named, status)) {
                    return PreferencesFileLock(std::move(*file), status, made);
                }
            } else if (errno == EAGAIN || errno == EACCES || errno == EINTR) {
                busy = true;
            } else {
                return std::unexpected(errno);
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(ETIMEDOUT);
        }
        if (busy) {
            std::this_thread::sleep_for(kRetry);
        }
    }
}

}  // namespace kelvane::inline platform
