#pragma once

// Wakes the main run loop when one of a few file descriptors has something to read (the
// terminal's keys, captured standard error, a signal), so that the main thread sleeps in the
// run loop, using no CPU, until there is something to do. Once it has seen input, the watcher
// waits until the main thread has taken it (resume) before it looks again.

#include <condition_variable>
#include <thread>
#include <vector>

#include "platform/ThreadSafety.h"

namespace kelvane {

class InputWatcher {
  public:
    explicit InputWatcher(std::vector<int> descriptors);
    ~InputWatcher();
    InputWatcher(const InputWatcher&) = delete;
    InputWatcher& operator=(const InputWatcher&) = delete;

    // Whether a descriptor had something to read, and whether the first one (the terminal) was
    // hung up.
    bool ready() const KELVANE_EXCLUDES(mutex_);
    bool hungUp() const KELVANE_EXCLUDES(mutex_);
    // The main thread has read what there was: look again.
    void resume() KELVANE_EXCLUDES(mutex_);

  private:
    void watch() KELVANE_EXCLUDES(mutex_);

    std::vector<int> descriptors_;
    int stopPipe_[2] = {-1, -1};
    mutable Mutex mutex_;
    std::condition_variable resumed_;
    bool ready_ KELVANE_GUARDED_BY(mutex_) = false;
    bool hungUp_ KELVANE_GUARDED_BY(mutex_) = false;
    bool stopping_ KELVANE_GUARDED_BY(mutex_) = false;
    std::thread thread_;
};

}  // namespace kelvane
