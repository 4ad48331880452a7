#pragma once

// Waiting for the diagnostic log's queue, for test and benchmark programs that read the log file
// and link the log.

#include <chrono>

#include "log/LogQueue.h"

namespace kelvane {

class LogQueueDrain {
  public:
    // Waits until every line logged before this call has been written, or `timeout` has passed;
    // true when they have been.
    [[nodiscard]] static bool wait(std::chrono::milliseconds timeout) {
        return waitForLogQueue(LogQueueTestKey(), timeout);
    }
};

}  // namespace kelvane
