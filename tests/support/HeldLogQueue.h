#pragma once

// Holds the log queue in force up, as a log that makes no progress does: from the moment it is
// made until release() or the end of its scope, nothing queued behind it runs. Only for test
// programs that link the log.

#include <future>

#include "log/LogQueue.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

class HeldLogQueue {
  public:
    HeldLogQueue() {
        std::shared_future<void> released = release_.get_future().share();
        dispatch_async(logQueue(), [released] { released.wait(); });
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
