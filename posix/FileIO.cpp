#include "posix/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "posix/FileSizeLimit.h"

namespace kelvane {

std::expected<FileDescriptor, int> openRegularFile(const std::string& path, int flags) {
    // O_NONBLOCK keeps a FIFO from waiting for its other end; O_NOCTTY keeps a terminal from
    // becoming the host's controlling terminal. Neither changes how a regular file is used.
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        return std::unexpected(errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    return file;
}

int writeAll(int fd, std::string_view data, std::size_t& written) {
    written = 0;
    // Under a file size limit, what would go past it is not written at all. Should the file grow
    // or the limit fall meanwhile, the signal a write past it raises is blocked and taken.
    std::optional<FileSizeSignalBlock> signalBlock;
    if (const std::optional<uint64_t> limit = fileSizeLimit()) {
        if (const int error = checkFileSizeLimit(fd, data.size(), *limit); error != 0) {
            return error;
        }
        signalBlock.emplace();
    }
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            // A file takes nothing only when it cannot grow; do not spin on it.
            return ENOSPC;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

int writeAll(int fd, std::string_view data) {
    std::size_t written = 0;
    return writeAll(fd, data, written);
}

int readAll(int fd, std::string& content, std::size_t limit) {
    char buffer[64 * 1024];
    for (std::size_t total = 0; total < limit;) {
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - total));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        content.append(buffer, static_cast<std::size_t>(count));
        total += static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace kelvane
