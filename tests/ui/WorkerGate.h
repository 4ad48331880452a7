#pragma once

// Holds the first worker thread that reaches it until the test opens the gate, so that a test can
// look at the screen while background work is under way at a known point. Later threads go
// through. The hold is bounded: a gate that is never opened lets its thread go after 10 seconds.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/dispatch/MainRunLoop.h"

namespace kelvane {

class WorkerGate {
  public:
    // Called by the worker; holds the first caller only.
    void pass() {
        std::unique_lock lock(mutex_);
        if (++arrivals_ > 1) {
            return;
        }
        // A test waiting in the main run loop for the arrival looks again.
        MainRunLoop::wakeUp();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

    int arrivals() const {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int arrivals_ = 0;
    bool open_ = false;
};

}  // namespace kelvane
