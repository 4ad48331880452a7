#include "posix/FileSizeLimit.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {

namespace {

bool pendingFileSizeSignal() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGXFSZ) == 1;
}

// Takes the pending SIGXFSZ, which the calling thread blocks. Where the system offers a timed
// wait, it waits for no time at all; elsewhere sigwait returns at once, the signal being pending.
void takePendingFileSizeSignal(const sigset_t& signal) {
#if defined(_POSIX_REALTIME_SIGNALS) && _POSIX_REALTIME_SIGNALS > 0
    const timespec noTime{};
    while (::sigtimedwait(&signal, nullptr, &noTime) < 0 && errno == EINTR) {
    }
#else
    int taken = 0;
    (void)::sigwait(&signal, &taken);
#endif
}

}  // namespace

std::optional<uint64_t> fileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(limit.rlim_cur);
}

int checkFileSizeLimit(int fd, std::size_t size, uint64_t limit) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return 0;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const off_t offset =
        flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size : ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0) {
        return 0;
    }
    const auto start = static_cast<uint64_t>(offset);
    return start > limit || size > limit - start ? EFBIG : 0;
}

FileSizeSignalBlock::FileSizeSignalBlock() {
    ::sigemptyset(&signal_);
    ::sigaddset(&signal_, SIGXFSZ);
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &signal_, &previous_) == 0;
    pendingBefore_ = blocked_ && pendingFileSizeSignal();
}

FileSizeSignalBlock::~FileSizeSignalBlock() {
    if (!blocked_) {
        return;
    }
    if (!pendingBefore_ && pendingFileSizeSignal()) {
        takePendingFileSizeSignal(signal_);
    }
    (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kelvane
