#include "log/LogQueue.h"

#include <future>
#include <memory>

#include "log/LogState.h"

namespace kelvane {

const dispatch_queue_t& logQueue() {
    return LogState::current().queue();
}

bool waitForLogQueue(LogQueueTestKey, std::chrono::milliseconds timeout) {
    // Shared with the marker, which may run after a waiter that gave up has gone.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> marker = reached->get_future();
    dispatch_async(logQueue(), [reached] { reached->set_value(); });
    return marker.wait_for(timeout) == std::future_status::ready;
}

}  // namespace kelvane
