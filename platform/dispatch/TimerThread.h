#pragma once

// Delayed work: one thread, started with the first delayed item (or, when no thread can start
// then, with a later one), hands each item to its queue when its time has come.

#include "platform/dispatch/Dispatch.h"

namespace kelvane::inline platform {

namespace timer_thread {

void submit(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t work);

// Nanoseconds on the monotonic clock.
dispatch_time_t now();

}  // namespace timer_thread

}  // namespace kelvane::inline platform
