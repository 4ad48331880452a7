#pragma once

// Marks an entry immutable for the life of the scope, as `chattr +i` does: not even root can
// remove or rename it, nor add to or remove anything from it when it is a folder. Only root may
// set the flag, on file systems that keep it; the scope's end clears it again, so that the test's
// folder can go.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kelvane {

class ScopedImmutableFlag {
  public:
    explicit ScopedImmutableFlag(std::string path) : path_(std::move(path)) {
        const int error = change(true);
        if (error == 0) {
            set_ = true;
        } else {
            refusal_ = "cannot make " + path_ + " immutable: " + std::strerror(error);
        }
    }
    ~ScopedImmutableFlag() {
        if (set_) {
            (void)change(false);
        }
    }
    ScopedImmutableFlag(const ScopedImmutableFlag&) = delete;
    ScopedImmutableFlag& operator=(const ScopedImmutableFlag&) = delete;

    bool set() const { return set_; }
    // Why the flag could not be set.
    const std::string& refusal() const { return refusal_; }

  private:
    // Gives 0 or the error number.
    int change(bool immutable) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        int flags = 0;
        int error = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            error = errno;
        } else {
            flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
                error = errno;
            }
        }
        ::close(fd);
        return error;
    }

    std::string path_;
    bool set_ = false;
    std::string refusal_;
};

}  // namespace kelvane
