#include "platform/dispatch/GlobalQueue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

// Enough threads that work which blocks on the file system does not starve the rest.
unsigned maximumThreads() {
    return std::max(4u, 2 * std::thread::hardware_concurrency());
}

}  // namespace

GlobalQueue::GlobalQueue(std::string label, int niceness)
    : label_(std::move(label)), niceness_(niceness) {}

void GlobalQueue::async(dispatch_block_t work) {
    std::unique_lock lock(mutex_);
    pending_.push_back(std::move(work));
    // An idle worker takes an item only once it has woken, so items that no waiting worker is
    // left for get a thread of their own: otherwise two items could count on the same worker,
    // and the second would wait for as long as the first runs.
    if (pending_.size() > idle_ && threads_ < maximumThreads()) {
        ++threads_;
        lock.unlock();
        std::thread([this] { serve(); }).detach();
        return;
    }
    lock.unlock();
    available_.notify_one();
}

void GlobalQueue::serve() {
    // On Linux the niceness of a thread is set through its thread id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness_);
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        available_.wait(lock, [this] { return !pending_.empty(); });
        --idle_;
        dispatch_block_t work = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // release what the work captured before waiting again
        lock.lock();
    }
}
