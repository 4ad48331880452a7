#pragma once

// Lets files grow only to a given size for the life of the scope, as on a disk that is almost
// full: a write past it fails with EFBIG instead of raising SIGXFSZ.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace kelvane {

class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(uint64_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction_), 0);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
        struct rlimit limited = previousLimit_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~ScopedFileSizeLimit() {
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
        EXPECT_EQ(::sigaction(SIGXFSZ, &previousAction_, nullptr), 0);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    struct sigaction previousAction_ {};
    struct rlimit previousLimit_ {};
};

}  // namespace kelvane
