#include "platform/dispatch/Dispatch.h"

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/TimerThread.h"

namespace {

// Niceness per priority: background work yields to everything else.
constexpr int kHighNiceness = 0;
constexpr int kDefaultNiceness = 0;
constexpr int kLowNiceness = 5;
constexpr int kBackgroundNiceness = 15;

dispatch_queue_t makeGlobal(const char* label, int niceness) {
    return std::make_shared<GlobalQueue>(label, niceness);
}

}  // namespace

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds) {
    dispatch_time_t base = when == DISPATCH_TIME_NOW ? timer_thread::now() : when;
    if (deltaNanoseconds < 0 && static_cast<uint64_t>(-deltaNanoseconds) > base) {
        return 1;
    }
    return base + static_cast<uint64_t>(deltaNanoseconds);
}

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long /*flags*/) {
    // Leaked on purpose: workers may still run while the process exits.
    static auto* high = new dispatch_queue_t(makeGlobal("global-queue.high", kHighNiceness));
    static auto* normal =
        new dispatch_queue_t(makeGlobal("global-queue.default", kDefaultNiceness));
    static auto* low = new dispatch_queue_t(makeGlobal("global-queue.low", kLowNiceness));
    static auto* background =
        new dispatch_queue_t(makeGlobal("global-queue.background", kBackgroundNiceness));
    switch (priority) {
        case DISPATCH_QUEUE_PRIORITY_HIGH:
            return *high;
        case DISPATCH_QUEUE_PRIORITY_DEFAULT:
            return *normal;
        case DISPATCH_QUEUE_PRIORITY_LOW:
            return *low;
        case DISPATCH_QUEUE_PRIORITY_BACKGROUND:
            return *background;
        default:
            return nullptr;
    }
}

dispatch_queue_t dispatch_queue_create(const char* label, std::nullptr_t /*attributes*/) {
    return std::make_shared<SerialQueue>(label != nullptr ? label : "");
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
