#pragma once

// A concurrent queue served by a pool of worker threads that run at one OS scheduling priority.
// Threads start on demand, when work arrives and no worker is idle, up to a bound; a process that
// never dispatches starts none. Workers never end.

#include <condition_variable>
#include <deque>
#include <memory>
#include <string>

#include "platform/MakeOnly.h"
#include "platform/ThreadSafety.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane::inline platform {

// Made by ofPriority only: the workers use the queue for as long as the process runs, so each of
// the process's queues is made once and never released.
class GlobalQueue : public DispatchQueue, public MakeOnly {
  public:
    // The process's queue of a priority (see dispatch_get_global_queue); none for another value.
    static std::shared_ptr<GlobalQueue> ofPriority(long priority);

    // `niceness` is the scheduling niceness of the queue's threads (higher runs later).
    GlobalQueue(MadeByMake, std::string label, int niceness);

    // Hands the work to a worker: an idle one, a new one, or, when no thread can start (process
    // or address-space limits), a busy one once it is free. False when no worker exists and none
    // can start: nothing would ever run the work, so it is dropped unrun. A later item tries
    // again to start a worker.
    bool tryAsync(dispatch_block_t work);

    void async(dispatch_block_t work) override { (void)tryAsync(std::move(work)); }
    const std::string& label() const override { return label_; }

  private:
    void serve();

    const std::string label_;
    const int niceness_;
    Mutex mutex_;
    std::condition_variable available_;
    std::deque<dispatch_block_t> pending_ KELVANE_GUARDED_BY(mutex_);
    unsigned threads_ KELVANE_GUARDED_BY(mutex_) = 0;
    unsigned idle_ KELVANE_GUARDED_BY(mutex_) = 0;
};

}  // namespace kelvane::inline platform
