#pragma once

// Tells, from outside, whether work of the app's background queues is running: the threads of
// this process that run at a lower scheduling priority than the thread that made the probe (the
// main thread), as the platform runs background work, other than the ones the sim names. A
// thread counts as working when it is running or waiting on the disk, or when it has run since
// the last look; a thread that is new since then counts too. The tweak's automatic purge runs
// there and says nothing, so this is how the status lines tell that it is still going. Reads
// /proc; where that cannot be read, nothing is ever seen working.

#include <sys/types.h>

#include <cstdint>
#include <map>

namespace kelvane {

class BackgroundWork {
  public:
    // Takes the niceness of the calling thread as the app's ordinary one.
    BackgroundWork();

    // Whether background work ran since the last look (or is running now); the threads
    // `ignored` is never counted (the caller's own, say).
    bool look(pid_t ignored);

  private:
    int ordinaryNiceness_ = 0;
    // The run time, in nanoseconds, each background thread had at the last look.
    std::map<pid_t, uint64_t> runTimes_;
    bool looked_ = false;
};

}  // namespace kelvane
