/*
 * Forwards the C-style dispatch calls to the global queues, the serial queues and the timer
 * thread. Times are based on the timer thread's own clock, and the two submitting calls ignore a
 * null queue or an empty block.
 */
#include "platform/dispatch/Dispatch.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/TimerThread.h"

namespace kelvane::inline platform {

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds) {
    dispatch_time_t base = when == DISPATCH_TIME_NOW ? timer_thread::now() : when;
    if (deltaNanoseconds < 0 && static_cast<uint64_t>(-deltaNanoseconds) > base) {
        return 1;
    }
    // The unsigned addition wraps, so a negative delta subtracts: base 1000 and delta -300 give
    // 700.
    return base + static_cast<uint64_t>(deltaNanoseconds);
}

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long /*flags*/) {
    return GlobalQueue::ofPriority(priority);
}

dispatch_queue_t dispatch_queue_create(const char* label, std::nullptr_t /*attributes*/) {
    return SerialQueue::make(label != nullptr ? label : "");
}

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t work) {
    if (queue && work) {
        queue->async(std::move(work));
    }
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t work) {
    if (queue && work) {
        timer_thread::submit(when, queue, std::move(work));
    }
}

}  // namespace kelvane::inline platform
