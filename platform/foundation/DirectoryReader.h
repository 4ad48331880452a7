#pragma once

// Reads the names in an open folder in large batches straight from the kernel.

#include <functional>
#include <span>

#include "platform/foundation/EntryName.h"

namespace kelvane::inline platform {

using DirectoryBatchVisitor = std::function<bool(std::span<const EntryName> names)>;

// Calls `visit` with the names of each batch that the kernel returns for the folder open for
// reading at `fd`, without "." and "..", from where the last read of `fd` stopped (a folder
// opened afresh is at its start; lseek moves it). The names point into the read buffer and stay
// valid until `visit` returns; `visit` returns false to stop early, and the folder's position is
// then just past that batch. Gives 0, or the error number of a failed read.
int readDirectoryBatches(int fd, const DirectoryBatchVisitor& visit);

}  // namespace kelvane::inline platform
