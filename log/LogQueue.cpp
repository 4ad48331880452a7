#include "log/LogQueue.h"

#include <future>
#include <memory>

namespace {

dispatch_once_t logQueueOnce;

// Leaked on purpose: appends may still run while the process exits.
const dispatch_queue_t* sharedLogQueue = nullptr;

}  // namespace

const dispatch_queue_t& logQueue() {
    dispatch_once(&logQueueOnce, [] {
        sharedLogQueue = new dispatch_queue_t(dispatch_queue_create("com.zemry.varth", nullptr));
    });
    return *sharedLogQueue;
}

bool waitForLogQueue(std::chrono::milliseconds timeout) {
    // Shared with the marker, which may run after a waiter that gave up has gone.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> marker = reached->get_future();
    dispatch_async(logQueue(), [reached] { reached->set_value(); });
    return marker.wait_for(timeout) == std::future_status::ready;
}
