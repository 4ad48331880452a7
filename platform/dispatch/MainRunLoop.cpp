/*
 * Runs the main queue's blocks and timers from one shared LoopState. Other threads add a block, a
 * timer or a wake-up under its mutex and then signal `changed`; runOnce sleeps on that signal,
 * takes what is ready as one batch and runs it with the mutex free. runUntil and runFor repeat
 * runOnce against a deadline. The queue assertion compares the calling thread with the one
 * recorded in kMainThread.
 */
#include "platform/dispatch/MainRunLoop.h"

#include <execinfo.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <thread>
#include <utility>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"

namespace kelvane::inline platform {

namespace {

// The thread that loads the platform library is the main thread.
const std::thread::id kMainThread = std::this_thread::get_id();

struct Timer {
    MainRunLoop::Clock::time_point due;
    dispatch_block_t work;
};

struct LoopState {
    Mutex mutex;
    std::condition_variable changed;
    std::deque<dispatch_block_t> queued KELVANE_GUARDED_BY(mutex);
    std::map<MainRunLoop::TimerId, Timer> timers KELVANE_GUARDED_BY(mutex);
    MainRunLoop::TimerId nextTimer KELVANE_GUARDED_BY(mutex) = 1;
    bool woken KELVANE_GUARDED_BY(mutex) = false;
};

LoopState& loop() {
    static auto& state = leakedForProcess<LoopState>();
    return state;
}

class MainQueue : public DispatchQueue {
  public:
    void async(dispatch_block_t work) override {
        LoopState& s = loop();
        {
            MutexLock lock(s.mutex);
            try {
                s.queued.push_back(std::move(work));
            } catch (...) {
                return;  // no memory to queue it: dropped, released once the lock is
            }
        }
        s.changed.notify_all();
    }
    const std::string& label() const override { return label_; }

  private:
    const std::string label_ = "main-queue";
};

// Whether anything can run now. Gives the earliest timer's due time through `nextDue`.
bool hasDueWork(const LoopState& s, MainRunLoop::Clock::time_point now,
                MainRunLoop::Clock::time_point& nextDue) KELVANE_REQUIRES(s.mutex) {
    if (!s.queued.empty()) {
        return true;
    }
    // The map is ordered by id, not by due time, so the search for the earliest goes through the
    // timers one by one. `nextDue` comes in as the caller's give-up time and is only lowered: with
    // giving up 100 ms away and a timer due in 30 ms, it becomes the timer's time.
    for (const auto& [id, timer] : s.timers) {
        if (timer.due <= now) {
            return true;
        }
        nextDue = std::min(nextDue, timer.due);
    }
    return false;
}

}  // namespace

dispatch_queue_t dispatch_get_main_queue() {
    static auto& queue = leakedForProcess<dispatch_queue_t>(std::make_shared<MainQueue>());
    return queue;
}

void dispatch_assert_queue(const dispatch_queue_t& queue) {
    if (queue == dispatch_get_main_queue()) {
        if (MainRunLoop::isMainThread()) {
            return;
        }
        std::fprintf(stderr, "Assertion failed: Block was expected to execute on queue [%s]\n",
                     queue->label().c_str());
    } else {
        std::fprintf(stderr, "Assertion failed: only the main queue can be asserted, not [%s]\n",
                     queue != nullptr ? queue->label().c_str() : "none");
    }
    // Where it was called from, for the one reading the message.
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::abort();
}

bool MainRunLoop::isMainThread() {
    return std::this_thread::get_id() == kMainThread;
}

std::size_t MainRunLoop::runOnce(std::chrono::milliseconds timeout) {
    LoopState& s = loop();
    MutexLock lock(s.mutex);
    const Clock::time_point giveUp = Clock::now() + timeout;
    // A wait can end because an earlier timer was added, or for no reason, so each pass reads the
    // clock and works out `wakeAt` afresh.
    for (;;) {
        Clock::time_point now = Clock::now();
        Clock::time_point wakeAt = giveUp;
        if (hasDueWork(s, now, wakeAt) || s.woken || now >= giveUp) {
            break;
        }
        lock.waitUntil(s.changed, wakeAt);
    }
    s.woken = false;

    std::deque<dispatch_block_t> work;
    // Blocks queued by these items wait for the next call, so one that queues itself again cannot
    // keep this call going.
    work.swap(s.queued);
    const Clock::time_point now = Clock::now();
    // Due timers follow the queued blocks, in order of id: with timers 1 and 2 both past due, 1
    // runs first even if 2 was due earlier.
    for (auto it = s.timers.begin(); it != s.timers.end();) {
        if (it->second.due <= now) {
            work.push_back(std::move(it->second.work));
            it = s.timers.erase(it);
        } else {
            ++it;
        }
    }
    // Items may call dispatch_async, addTimer or cancelTimer, which lock this same non-recursive
    // mutex.
    lock.unlock();

    const std::size_t ran = work.size();
    while (!work.empty()) {
        dispatch_block_t item = std::move(work.front());
        work.pop_front();
        item();
    }
    return ran;
}

bool MainRunLoop::runUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        // Rounded up, since 0.4 ms cut to 0 would make runOnce return without sleeping and spin
        // until the deadline.
        runOnce(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
}

void MainRunLoop::runFor(std::chrono::milliseconds duration) {
    const Clock::time_point deadline = Clock::now() + duration;
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        runOnce(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
}

MainRunLoop::TimerId MainRunLoop::addTimer(std::chrono::nanoseconds delay, dispatch_block_t work) {
    LoopState& s = loop();
    TimerId id;
    {
        MutexLock lock(s.mutex);
        id = s.nextTimer++;
        s.timers.emplace(
            id, Timer{Clock::now() + std::chrono::ceil<Clock::duration>(delay), std::move(work)});
    }
    s.changed.notify_all();
    return id;
}

// A timer that runOnce has already moved into its batch is no longer in the map, so cancelling it
// then does not stop it.
void MainRunLoop::cancelTimer(TimerId timer) {
    LoopState& s = loop();
    MutexLock lock(s.mutex);
    s.timers.erase(timer);
}

void MainRunLoop::wakeUp() {
    LoopState& s = loop();
    {
        MutexLock lock(s.mutex);
        // The flag outlives the signal: set while nothing waits, it makes the next runOnce return
        // without sleeping.
        s.woken = true;
    }
    s.changed.notify_all();
}

}  // namespace kelvane::inline platform
