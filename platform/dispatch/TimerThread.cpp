#include "platform/dispatch/TimerThread.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <utility>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/dispatch/DetachedThread.h"

namespace kelvane::inline platform {

namespace timer_thread {
namespace {

struct Delayed {
    dispatch_queue_t queue;
    dispatch_block_t work;
};

struct State {
    Mutex mutex;
    std::condition_variable changed;
    // Ordered by due time, then submission order.
    std::map<std::pair<dispatch_time_t, uint64_t>, Delayed> items KELVANE_GUARDED_BY(mutex);
    uint64_t submissions KELVANE_GUARDED_BY(mutex) = 0;
    bool started KELVANE_GUARDED_BY(mutex) = false;
};

State& state() {
    static auto& shared = leakedForProcess<State>();
    return shared;
}

void serve() {
    State& s = state();
    MutexLock lock(s.mutex);
    for (;;) {
        if (s.items.empty()) {
            lock.wait(s.changed);
            continue;
        }
        auto first = s.items.begin();
        dispatch_time_t due = first->first.first;
        dispatch_time_t current = now();
        if (due > current) {
            lock.waitFor(s.changed, std::chrono::nanoseconds(due - current));
            continue;
        }
        Delayed item = std::move(first->second);
        s.items.erase(first);
        lock.unlock();
        item.queue->async(std::move(item.work));
        lock.lock();
    }
}

}  // namespace

dispatch_time_t now() {
    return static_cast<dispatch_time_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
}

void submit(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t work) {
    State& s = state();
    // Declared before the lock, so that an item that cannot be kept is released after it.
    Delayed item{std::move(queue), std::move(work)};
    MutexLock lock(s.mutex);
    try {
        s.items.emplace(std::pair{when, s.submissions++}, std::move(item));
    } catch (...) {
        return;  // no memory to keep it: dropped
    }
    // A timer thread that cannot start now (process or address-space limits) is tried again
    // with the next delayed item; until then the items wait. It starts under the lock, so that
    // only one ever does.
    if (!s.started) {
        try {
            s.started = startDetachedThread(serve);
        } catch (...) {
            // No memory for the thread's start: the next delayed item tries again.
        }
    }
    lock.unlock();
    s.changed.notify_one();
}

}  // namespace timer_thread

}  // namespace kelvane::inline platform
