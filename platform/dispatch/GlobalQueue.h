#pragma once

// A concurrent queue served by a pool of worker threads that run at one OS scheduling priority.
// Threads start on demand, when work arrives and no worker is idle, up to a bound; a process that
// never dispatches starts none.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/dispatch/Dispatch.h"

class GlobalQueue : public DispatchQueue {
  public:
    // `niceness` is the scheduling niceness of the queue's threads (higher runs later).
    GlobalQueue(std::string label, int niceness);

    void async(dispatch_block_t work) override;
    const std::string& label() const override { return label_; }

  private:
    void serve();

    const std::string label_;
    const int niceness_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<dispatch_block_t> pending_;
    unsigned threads_ = 0;
    unsigned idle_ = 0;
};
