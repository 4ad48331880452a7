#pragma once

// Another process that holds the record lock (fcntl) on a file, as a writer of another process
// would while it replaces the file: a child of the test, which takes the lock, says whether it
// has it, and keeps it until the test lets it go or 30 seconds have passed. The child makes only
// calls that are safe after a fork.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kelvane {

class HeldFileLock {
  public:
    explicit HeldFileLock(const std::string& path) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) {
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            // Only the test's end of the pipe may keep it open.
            ::close(release_[1]);
            ::close(ready[0]);
            const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const char held = file >= 0 && ::fcntl(file, F_SETLK, &whole) == 0 ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            pollfd letGo{release_[0], POLLIN, 0};
            (void)::poll(&letGo, 1, 30'000);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char held = 'n';
        held_ = child_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~HeldFileLock() { release(); }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

    // Whether the child has the lock.
    bool held() const { return held_; }

    // Lets the lock go: the child ends.
    void release() {
        if (child_ > 0) {
            ::close(release_[1]);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
        }
    }

  private:
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

}  // namespace kelvane
