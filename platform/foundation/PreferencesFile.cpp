#include "platform/foundation/PreferencesFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "posix/FileDescriptor.h"
#include "posix/FileIO.h"

namespace kelvane::inline platform {

namespace {

constexpr std::chrono::seconds kLockWait{1};
constexpr std::chrono::milliseconds kLockRetry{1};

// Far more than any defaults domain holds (the device's platform refuses to store 4 MiB or more
// in one): a larger file is not read, so that no file can exhaust the host's memory.
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;

// Reads a regular file opened without blocking, so that a FIFO in its place cannot stall, and
// only up to the largest size, whatever its size claims or becomes while it is read.
std::expected<std::string, int> readRegularFile(const FileDescriptor& file, struct stat& status) {
    if (!file.valid()) {
        return std::unexpected(errno);
    }
    if (::fstat(file.get(), &status) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    if (static_cast<uint64_t>(status.st_size) > kLargestFile) {
        return std::unexpected(EFBIG);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::unexpected(errno);
        }
        if (count == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(count) > kLargestFile) {
            return std::unexpected(EFBIG);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// Takes the folder's exclusive lock, waiting for other writers a bounded time. The lock ends
// when the descriptor is closed, also when the process is killed.
bool lockFolder(int folder) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

// Gives the new file the owner and mode of the one it replaces; an owner the process may not
// give is left as it is.
void keepOwnerAndMode(int file, const struct stat& replaced) {
    if (::fchown(file, replaced.st_uid, replaced.st_gid) != 0) {
        (void)::fchown(file, static_cast<uid_t>(-1), replaced.st_gid);
    }
    (void)::fchmod(file, replaced.st_mode & 07777);
}

}  // namespace

PreferencesFile::PreferencesFile(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

std::string PreferencesFile::path() const {
    return stringByAppendingPathComponent(folder_, name_);
}

std::expected<std::string, int> PreferencesFile::read() const {
    FileDescriptor file(::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    return readRegularFile(file, status);
}

bool PreferencesFile::rewrite(const Change& change) const {
    if (!NSFileManager().createDirectoryAtPath(folder_, true)) {
        return false;
    }
    FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || !lockFolder(folder.get())) {
        return false;
    }
    // The entry itself, not what a link there names: that is what the rename replaces.
    FileDescriptor current(::openat(folder.get(), name_.c_str(),
                                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    std::expected<std::string, int> bytes = readRegularFile(current, status);
    const bool exists = bytes.has_value();
    if (!bytes && bytes.error() != ENOENT) {
        return false;
    }
    current.reset();
    std::optional<std::string> replacement =
        change(exists ? std::optional<std::string_view>(*bytes) : std::nullopt);
    // What could not be read back is not written.
    if (!replacement || replacement->size() > kLargestFile) {
        return false;
    }

    // A temporary file that a killed writer left is taken over: the lock says nobody uses it.
    const std::string temporary = "." + name_ + ".tmp";
    if (::unlinkat(folder.get(), temporary.c_str(), 0) != 0 && errno != ENOENT) {
        return false;
    }
    FileDescriptor file(::openat(folder.get(), temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        return false;
    }
    if (exists) {
        keepOwnerAndMode(file.get(), status);
    }
    bool written = writeAll(file.get(), *replacement) == 0 && ::fsync(file.get()) == 0;
    if (::close(file.release()) != 0) {
        written = false;
    }
    if (!written || ::renameat(folder.get(), temporary.c_str(), folder.get(), name_.c_str()) != 0) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return false;
    }
    // The rename itself lasts once the folder is on the disk.
    (void)::fsync(folder.get());
    return true;
}

}  // namespace kelvane::inline platform
