#include "sim/StandardErrorCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kelvane {

namespace {

constexpr std::size_t kKeptBytes = 64 * 1024;
// The reads one drain makes at most, as much as a full pipe holds: a thread that writes without
// pause cannot keep the main thread here, and what is left makes the pipe readable again.
constexpr int kReadsPerDrain = 16;

}  // namespace

StandardErrorCapture::StandardErrorCapture() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    std::fflush(stderr);
    // A number of 3 or more keeps the copy clear of the standard descriptors.
    savedError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedError_ < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        if (savedError_ >= 0) {
            ::close(savedError_);
            savedError_ = -1;
        }
        return;
    }
    ::close(ends[1]);
    readEnd_ = ends[0];
    ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
}

StandardErrorCapture::~StandardErrorCapture() {
    if (readEnd_ < 0) {
        return;
    }
    drain();
    std::fflush(stderr);
    ::dup2(savedError_, STDERR_FILENO);
    ::close(savedError_);
    ::close(readEnd_);
    std::fwrite(captured_.data(), 1, captured_.size(), stderr);
}

void StandardErrorCapture::drain() {
    if (readEnd_ < 0) {
        return;
    }
    char buffer[4096];
    for (int reads = 0; reads < kReadsPerDrain; ++reads) {
        const ssize_t count = ::read(readEnd_, buffer, sizeof buffer);
        if (count <= 0) {
            return;
        }
        captured_.append(buffer, static_cast<std::size_t>(count));
        if (captured_.size() > kKeptBytes) {
            captured_.erase(0, captured_.size() - kKeptBytes);
        }
    }
}

}  // namespace kelvane
