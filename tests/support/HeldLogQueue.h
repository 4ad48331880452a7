#pragma once

// Holds the log queue in force up, as a log that makes no progress does: from the moment it is
// made until release() or the end of its scope (a minute at most, so that a test that fails
// meanwhile ends), nothing queued behind it runs. Only for test programs that link the log.

#include <chrono>
#include <future>

#include "log/LogQueue.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

class HeldLogQueue {
  public:
    HeldLogQueue() {
        std::shared_future<void> released = release_.get_future().share();
        dispatch_async(logQueue(),
                       [released] { (void)released.wait_for(std::chrono::minutes(1)); });
    }
    ~HeldLogQueue() { release(); }
    HeldLogQueue(const HeldLogQueue&) = delete;
    HeldLogQueue& operator=(const HeldLogQueue&) = delete;

    void release() {
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

  private:
    std::promise<void> release_;
    bool released_ = false;
};

}  // namespace kelvane
