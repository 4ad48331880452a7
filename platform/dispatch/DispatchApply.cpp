#include "platform/dispatch/DispatchApply.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>

#include "platform/ThreadSafety.h"

namespace kelvane::inline platform {

namespace {

// What the calling thread and the workers share. Held by every worker item, since an item may
// start only after the call has returned; such an item finds no index left and never touches
// the block.
struct Iterations {
    Iterations(std::size_t iterations, const std::function<void(std::size_t)>& work)
        : count(iterations), block(&work) {}

    const std::size_t count;
    // Valid while any index is unfinished: the calling thread waits for all of them.
    const std::function<void(std::size_t)>* const block;
    std::atomic<std::size_t> next{0};
    Mutex mutex;
    std::condition_variable allFinished;
    std::size_t finished KELVANE_GUARDED_BY(mutex) = 0;
};

// Runs `index`, taken from `next` already, then the indices that are left.
void runIndices(Iterations& iterations, std::size_t index) KELVANE_EXCLUDES(iterations.mutex) {
    std::size_t ran = 0;
    for (; index < iterations.count; index = iterations.next.fetch_add(1), ++ran) {
        try {
            (*iterations.block)(index);
        } catch (...) {
            // Ends this iteration only; the caller of dispatch_apply must not see it.
        }
    }
    if (ran == 0) {
        return;
    }
    MutexLock lock(iterations.mutex);
    iterations.finished += ran;
    if (iterations.finished == iterations.count) {
        iterations.allFinished.notify_all();
    }
}

// Asked once: the system reads it from a file each time.
std::size_t cores() {
    static const std::size_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

}  // namespace

void dispatch_apply(std::size_t iterations, const dispatch_queue_t& queue,
                    const std::function<void(std::size_t)>& block) {
    if (iterations == 0) {
        return;
    }
    std::shared_ptr<Iterations> shared;
    try {
        shared = std::make_shared<Iterations>(iterations, block);
    } catch (...) {
        Iterations alone(iterations, block);
        runIndices(alone, alone.next.fetch_add(1));
        return;
    }
    // The calling thread takes its first index before any worker can, so that it always takes
    // part, however fast the workers start.
    const std::size_t first = shared->next.fetch_add(1);
    const std::size_t workers = queue ? std::min(iterations, cores()) - 1 : 0;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        try {
            queue->async([shared] { runIndices(*shared, shared->next.fetch_add(1)); });
        } catch (...) {
            break;  // no worker to be had now: the calling thread runs what is left
        }
    }
    runIndices(*shared, first);
    MutexLock lock(shared->mutex);
    // Only iterations that a worker has begun are left: each ends when its block returns.
    lock.wait(shared->allFinished,
              [&]() KELVANE_REQUIRES(shared->mutex) { return shared->finished == shared->count; });
}

}  // namespace kelvane::inline platform
