#pragma once

// The limit on the threads and processes of the process's user (RLIMIT_NPROC), which decides
// whether a new thread can start. It binds a process that does not run as root.

#include <sys/resource.h>

namespace kelvane {

// From now on no thread can start: the soft limit goes down to one. The hard limit stays, so that
// allowThreadsAgain can lift it again without privileges. False when the limit cannot be set.
inline bool allowNoNewThreads() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = 1;
    return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

// Threads can start again, up to the hard limit.
inline bool allowThreadsAgain() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

}  // namespace kelvane
