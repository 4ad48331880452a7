#pragma once

// The serial queue "com.zemry.varth" of the log state in force, on which every log line is
// appended, one at a time, in the order of submission.

#include <chrono>

#include "platform/dispatch/Dispatch.h"

namespace kelvane {

// Created once, on first use, on the calling thread.
const dispatch_queue_t& logQueue();

// Waits until everything submitted to the log queue before this call has run, or the timeout
// has passed; true when it has run.
[[nodiscard]] bool waitForLogQueue(std::chrono::milliseconds timeout);

}  // namespace kelvane
