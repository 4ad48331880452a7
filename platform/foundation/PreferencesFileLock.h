#pragma once

// The record lock (fcntl) that a writer takes on a domain's file before it replaces it. The lock
// belongs to the process that took it alone, so a child that the host forks meanwhile, which
// gets a copy of the descriptor, never holds it; it ends when the descriptor is closed, also
// when the process is killed. The process's threads share its record locks, and the process
// closing any descriptor of the file ends them, so while one thread holds the lock the others
// keep off the file altogether (PreferencesFile's mutex).

#include <sys/stat.h>

#include <chrono>
#include <expected>
#include <string>

#include "posix/FileDescriptor.h"

namespace kelvane::inline platform {

class PreferencesFileLock {
  public:
    // Opens the file `name` in the folder `folder` for reading and writing, making it empty when
    // there is none, and locks it, waiting for other writers up to `wait`. The file locked is the
    // one that has the name once the lock is had, never one replaced meanwhile. The error number
    // when it cannot: ELOOP for a link in the file's place, EISDIR or EINVAL for what is not a
    // regular file, EACCES when the process may not write the file, ETIMEDOUT when another
    // writer keeps the lock for longer than `wait`.
    static std::expected<PreferencesFileLock, int> lock(int folder, const std::string& name,
                                                        std::chrono::milliseconds wait);

    int fd() const { return file_.get(); }
    // The locked file's attributes when it was locked.
    const struct stat& status() const { return status_; }
    // Whether the lock made the file, there being none.
    bool madeTheFile() const { return madeTheFile_; }

  private:
    PreferencesFileLock(FileDescriptor file, const struct stat& status, bool madeTheFile)
        : file_(std::move(file)), status_(status), madeTheFile_(madeTheFile) {}

    FileDescriptor file_;
    struct stat status_ {};
    bool madeTheFile_ = false;
};

}  // namespace kelvane::inline platform
