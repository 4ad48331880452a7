#pragma once

// Reading the last part of a regular file, never waiting, for a file too large to hold whole.

#include <cstddef>
#include <expected>
#include <string>

namespace kelvane {

// Reads the last `limit` bytes of the regular file at `path` (links are followed), or all of it
// when it holds no more, as far as its size when opened: a file that grows meanwhile is read no
// further, and one that holds more than it reports is never read without end. A FIFO or a device
// is never waited for nor read. Gives the error number of what failed: the open (EINVAL or
// EISDIR for what is not a regular file), or a read.
std::expected<std::string, int> readFileTail(const std::string& path, std::size_t limit);

}  // namespace kelvane
