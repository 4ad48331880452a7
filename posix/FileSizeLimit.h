#pragma once

// Writes that stay within the process's file size limit (RLIMIT_FSIZE) and fail with EFBIG past
// it, never with the signal the system raises there: SIGXFSZ ends a process that has not asked
// for it, and what a process does with it is its own choice, which is never changed here.

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvane {

// The process's file size limit in bytes, as it is now; none when files may grow without one.
std::optional<uint64_t> fileSizeLimit();

// Whether `size` more bytes fit into the file `fd` at the offset its next write takes (its end,
// for a file opened with O_APPEND) within `limit`: 0, or EFBIG when they would go past it. 0 for
// what is not a regular file, which the limit does not bind.
int checkFileSizeLimit(int fd, std::size_t size, uint64_t limit);

// While it lives, SIGXFSZ is blocked on the calling thread, and when it ends, one that a write in
// its scope raised is taken without being delivered, and the thread's signal mask is as it was.
// The signal goes to the thread whose write raised it, so no other thread sees it either. A
// SIGXFSZ that was pending before the scope is left pending: it is not this scope's.
class FileSizeSignalBlock {
  public:
    FileSizeSignalBlock();
    ~FileSizeSignalBlock();
    FileSizeSignalBlock(const FileSizeSignalBlock&) = delete;
    FileSizeSignalBlock& operator=(const FileSizeSignalBlock&) = delete;

  private:
    sigset_t signal_{};
    sigset_t previous_{};
    bool blocked_ = false;
    bool pendingBefore_ = false;
};

}  // namespace kelvane
