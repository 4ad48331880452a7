#include "platform/dispatch/SerialQueue.h"

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "platform/dispatch/GlobalQueue.h"

namespace kelvane::inline platform {

namespace {

// How long a drain that ran out of items keeps its thread, watching for the next one. Items that
// follow each other more closely, such as a log line per removed file, are then handed over
// without waking a sleeping thread, which costs the submitter a system call each time.
constexpr std::chrono::microseconds kLinger{50};

}  // namespace

std::shared_ptr<SerialQueue> SerialQueue::make(std::string label) {
    return std::make_shared<SerialQueue>(MadeByMake(), std::move(label));
}

void SerialQueue::async(dispatch_block_t work) {
    MutexLock lock(mutex_);
    try {
        pending_.push_back(std::move(work));
    } catch (...) {
        return;  // no memory to queue it: dropped, released once the lock is
    }
    submitted_.fetch_add(1, std::memory_order_release);
    if (draining_) {
        return;
    }
    draining_ = true;
    lock.unlock();
    bool handedOver = false;
    try {
        handedOver = GlobalQueue::ofPriority(DISPATCH_QUEUE_PRIORITY_DEFAULT)
                         ->tryAsync([self = shared_from_this()] { self->drain(); });
    } catch (...) {
        // No memory for the drain's block: as when no thread can run it.
    }
    if (handedOver) {
        return;
    }
    // No thread can run the drain: the items waiting for it are dropped, this one with them, and
    // a later item tries again. They are released once the lock is.
    lock.lock();
    std::deque<dispatch_block_t> dropped;
    dropped.swap(pending_);
    draining_ = false;
    lock.unlock();
}

void SerialQueue::drain() {
    MutexLock lock(mutex_);
    for (;;) {
        while (!pending_.empty()) {
            dispatch_block_t work = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
        }
        // Out of items: keeps the thread a short while, in case another one follows.
        const std::size_t seen = submitted_.load(std::memory_order_acquire);
        lock.unlock();
        const bool arrived = submittedWhileLingering(seen);
        lock.lock();
        if (!arrived && pending_.empty()) {
            break;
        }
    }
    draining_ = false;
}

bool SerialQueue::submittedWhileLingering(std::size_t seen) const {
    const auto giveUp = std::chrono::steady_clock::now() + kLinger;
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
        arrived = submitted_.load(std::memory_order_acquire) != seen;
    }
    return arrived;
}

}  // namespace kelvane::inline platform
