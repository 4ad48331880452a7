#pragma once

// The serial queue "com.zemry.varth" of the log state in force, on which every log line is
// appended, one at a time, in the order of submission.

#include <chrono>

#include "platform/PassKey.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

// Created once, on first use, on the calling thread.
const dispatch_queue_t& logQueue();

// Only the tests' LogQueueDrain can wait for the log queue.
using LogQueueTestKey = PassKey<class LogQueueDrain>;

// Waits until everything submitted to the log queue before this call has run, or the timeout
// has passed; true when it has run.
[[nodiscard]] bool waitForLogQueue(LogQueueTestKey, std::chrono::milliseconds timeout);

}  // namespace kelvane
