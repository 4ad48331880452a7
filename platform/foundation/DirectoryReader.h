#pragma once

// Reads the names in an open folder in large batches straight from the kernel.

#include <sys/types.h>

#include <functional>
#include <span>

#include "platform/foundation/EntryName.h"

using DirectoryBatchVisitor = std::function<bool(std::span<const EntryName> names)>;

// Calls `visit` with the names of each batch that the kernel returns for the folder open for
// reading at `fd`, without "." and "..", from `start`: 0 for the folder's start, or a position
// that lseek(fd, 0, SEEK_CUR) gave after an earlier read of the same folder, where that read
// stopped. The names point into the read buffer and stay valid until `visit` returns; `visit`
// returns false to stop early, and the folder's position is then just past that batch. Gives 0,
// or the error number of a failed read.
int readDirectoryBatches(int fd, const DirectoryBatchVisitor& visit, off_t start = 0);
