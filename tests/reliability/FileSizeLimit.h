#pragma once

// Lets files grow only to a given size for the life of the scope, as on a disk that is almost
// full. What SIGXFSZ does is left as it is, ending the process: the library's writes past the
// limit fail with EFBIG and never let the signal through, and a test whose code under test did
// would end there.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>

namespace kelvane {

class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(uint64_t bytes) {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit_), 0);
        struct rlimit limited = previousLimit_;
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~ScopedFileSizeLimit() { EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &previousLimit_), 0); }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    struct rlimit previousLimit_ {};
};

}  // namespace kelvane
