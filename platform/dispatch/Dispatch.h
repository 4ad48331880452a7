#pragma once

// Dispatch queues: the main queue, global concurrent queues by priority, serial queues, delayed
// work and once-guards. Submitted work runs later on its queue and holds what it captured until
// it has run. Submitting never blocks the submitter, and never throws: work that cannot get a
// thread, or the memory to be queued, is dropped unrun. Work must not throw: an exception that
// leaves it ends the process, as on the device.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatch/DebugChecks.h"

namespace kelvane::inline platform {

using dispatch_block_t = std::function<void()>;

class DispatchQueue {
  public:
    virtual ~DispatchQueue() = default;
    virtual void async(dispatch_block_t work) = 0;
    virtual const std::string& label() const = 0;
};

using dispatch_queue_t = std::shared_ptr<DispatchQueue>;

// The priorities, "now" and the debug-only assertion are macros, as the device's dispatch header
// has them, with the device's values; each is defined only where that header, included first by
// an adapter, has not defined it already.
#ifndef DISPATCH_QUEUE_PRIORITY_HIGH
#define DISPATCH_QUEUE_PRIORITY_HIGH 2
#endif
#ifndef DISPATCH_QUEUE_PRIORITY_DEFAULT
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
#endif
#ifndef DISPATCH_QUEUE_PRIORITY_LOW
#define DISPATCH_QUEUE_PRIORITY_LOW (-2)
#endif
#ifndef DISPATCH_QUEUE_PRIORITY_BACKGROUND
#define DISPATCH_QUEUE_PRIORITY_BACKGROUND INT16_MIN
#endif

// A point on the monotonic clock in nanoseconds; DISPATCH_TIME_NOW stands for "now".
using dispatch_time_t = uint64_t;
#ifndef DISPATCH_TIME_NOW
#define DISPATCH_TIME_NOW (0ull)
#endif

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t deltaNanoseconds);

// The global concurrent queue of a priority: high (2), default (0), low (-2) or background
// (-32768). Background work runs at a lower OS scheduling priority than default work. Any
// other value gives no queue.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);

// The queue drained by the main run loop on the main thread.
dispatch_queue_t dispatch_get_main_queue();

// Stops the process with a message unless the caller runs on `queue`. The stand-in tells only the
// main queue apart (code on the main thread runs on it); any other queue stops the process too,
// saying that it cannot be told.
void dispatch_assert_queue(const dispatch_queue_t& queue);

// dispatch_assert_queue while the debug checks are armed (DebugChecks.h), else nothing at all.
#ifndef dispatch_assert_queue_debug
#define dispatch_assert_queue_debug(queue) \
    (DebugChecks::armed() ? dispatch_assert_queue(queue) : (void)0)
#endif

// A serial queue: one item at a time, in the order of submission.
dispatch_queue_t dispatch_queue_create(const char* label, std::nullptr_t attributes);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t work);
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t work);

// A once-guard: the first caller runs the work, other callers wait until it has finished.
using dispatch_once_t = std::once_flag;

template <typename Work>
void dispatch_once(dispatch_once_t* token, Work&& work) {
    std::call_once(*token, std::forward<Work>(work));
}

}  // namespace kelvane::inline platform
