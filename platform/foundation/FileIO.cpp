/*
 * Loops over write and read until all the bytes have moved, since one call may move fewer than
 * asked or be interrupted by a signal.
 */
#include "platform/foundation/FileIO.h"

#include <unistd.h>

#include <cerrno>

int writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            // A file takes nothing only when it cannot grow; do not spin on it.
            return ENOSPC;
        }
        // After a short write, the next call starts at the first byte not yet taken.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int readAll(int fd, std::string& content) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // What was read before the failure stays in `content`.
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}
