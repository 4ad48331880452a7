#include "platform/dispatch/SerialQueue.h"

void SerialQueue::async(dispatch_block_t work) {
    std::unique_lock lock(mutex_);
    pending_.push_back(std::move(work));
    if (draining_) {
        return;
    }
    draining_ = true;
    lock.unlock();
    dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0)
        ->async([self = shared_from_this()] { self->drain(); });
}

void SerialQueue::drain() {
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
        dispatch_block_t work = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
    }
    draining_ = false;
}
