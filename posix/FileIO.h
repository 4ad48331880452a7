#pragma once

// Opening regular files without blocking, and whole reads and writes on an open file descriptor,
// retried across signals.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "posix/FileDescriptor.h"

namespace kelvane {

// Opens the file at `path` (links are followed) with `flags` (O_RDONLY, O_WRONLY, O_APPEND),
// never waiting: a FIFO without a partner fails at once and a device is never read or written.
// Gives the open file only when it is a regular file; otherwise the error number (EINVAL for a
// FIFO, a device or a socket, EISDIR for a folder).
std::expected<FileDescriptor, int> openRegularFile(const std::string& path, int flags);

// Writes every byte of `data`. Gives 0, or the error number of the write that failed (ENOSPC
// when the file takes nothing more, EFBIG when the bytes would take it past the process's file
// size limit, in which case none is written and no SIGXFSZ is raised, see FileSizeLimit.h).
// `written` counts the bytes that were written either way.
int writeAll(int fd, std::string_view data, std::size_t& written);
int writeAll(int fd, std::string_view data);

// Appends what is left to read to `content`, up to `limit` bytes. Gives 0, or the error number of
// a failed read.
int readAll(int fd, std::string& content, std::size_t limit);

}  // namespace kelvane
