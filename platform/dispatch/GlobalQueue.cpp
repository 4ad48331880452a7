#include "platform/dispatch/GlobalQueue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/LeakedForProcess.h"
#include "platform/dispatch/DetachedThread.h"

namespace kelvane::inline platform {

namespace {

// Niceness per priority: background work yields to everything else.
constexpr int kHighNiceness = 0;
constexpr int kDefaultNiceness = 0;
constexpr int kLowNiceness = 5;
constexpr int kBackgroundNiceness = 15;

// Enough threads that work which blocks on the file system does not starve the rest.
unsigned maximumThreads() {
    return std::max(4u, 2 * std::thread::hardware_concurrency());
}

}  // namespace

std::shared_ptr<GlobalQueue> GlobalQueue::ofPriority(long priority) {
    using Shared = std::shared_ptr<GlobalQueue>;
    static auto& high = leakedForProcess<Shared>(
        std::make_shared<GlobalQueue>(MadeByMake(), "global-queue.high", kHighNiceness));
    static auto& normal = leakedForProcess<Shared>(
        std::make_shared<GlobalQueue>(MadeByMake(), "global-queue.default", kDefaultNiceness));
    static auto& low = leakedForProcess<Shared>(
        std::make_shared<GlobalQueue>(MadeByMake(), "global-queue.low", kLowNiceness));
    static auto& background = leakedForProcess<Shared>(std::make_shared<GlobalQueue>(
        MadeByMake(), "global-queue.background", kBackgroundNiceness));
    switch (priority) {
        case DISPATCH_QUEUE_PRIORITY_HIGH:
            return high;
        case DISPATCH_QUEUE_PRIORITY_DEFAULT:
            return normal;
        case DISPATCH_QUEUE_PRIORITY_LOW:
            return low;
        case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
            return background;
        default:
            return nullptr;
    }
}

GlobalQueue::GlobalQueue(MadeByMake, std::string label, int niceness)
    : label_(std::move(label)), niceness_(niceness) {}

bool GlobalQueue::tryAsync(dispatch_block_t work) {
    MutexLock lock(mutex_);
    // An idle worker takes an item only once it has woken, so an item that no waiting worker is
    // left for gets a thread of its own: otherwise two items could count on the same worker, and
    // the second would wait for as long as the first runs. The thread starts under the lock, so
    // that whether any worker exists is known for certain; it happens at most maximumThreads()
    // times, since workers never end.
    bool started = false;
    try {
        if (pending_.size() >= idle_ && threads_ < maximumThreads()) {
            started = startDetachedThread([this] { serve(); });
            if (started) {
                ++threads_;
            } else if (threads_ == 0) {
                // No worker exists and none can start: nothing would ever run the item. It is
                // released once the lock is.
                lock.unlock();
                return false;
            }
        }
        pending_.push_back(std::move(work));
    } catch (...) {
        // No memory to start a worker or to queue the item: it is dropped, released once the
        // lock is.
        lock.unlock();
        return false;
    }
    lock.unlock();
    // A new worker finds the item once it has the lock.
    if (!started) {
        available_.notify_one();
    }
    return true;
}

void GlobalQueue::serve() {
    // On Linux the niceness of a thread is set through its thread id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness_);
    MutexLock lock(mutex_);
    for (;;) {
        ++idle_;
        lock.wait(available_, [this]() KELVANE_REQUIRES(mutex_) { return !pending_.empty(); });
        --idle_;
        dispatch_block_t work = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        work();
        work = nullptr;  // release what the work captured before waiting again
        lock.lock();
    }
}

}  // namespace kelvane::inline platform
