#include "log/LogState.h"

#include "log/LogLocation.h"
#include "platform/ExceptionBoundary.h"
#include "platform/LeakedForProcess.h"

namespace kelvane {

std::atomic<LogState*> LogState::inForce{nullptr};

LogState& LogState::current() {
    if (LogState* state = inForce.load(std::memory_order_acquire)) {
        return *state;
    }
    // The log queue may still append while the process exits.
    static auto& processState = leakedForProcess<LogState>();
    return processState;
}

LogState* LogState::exchange(TestKey, LogState* state) {
    return inForce.exchange(state, std::memory_order_acq_rel);
}

const dispatch_queue_t& LogState::queue() {
    std::call_once(queueOnce_,
                   [this] { queue_ = dispatch_queue_create("com.zemry.varth", nullptr); });
    return queue_;
}

const std::optional<AppGroupInfo>& LogState::appGroupInfo() {
    std::call_once(appGroupOnce_, [this] { appGroupInfo_ = lookUpAppGroup(); });
    return appGroupInfo_;
}

const std::string& LogState::location() {
    std::call_once(locationOnce_, [this] { location_ = prepareLogFile(appGroupInfo()); });
    return location_;
}

void LogState::submit(std::string_view message) {
    const dispatch_queue_t& logQueue = queue();
    pending_.append(message);
    // Each message has its own turn on the queue, so that work submitted to the queue after this
    // call runs after the message is written. A turn that finds its message written by an
    // earlier one, as a burst of messages is, has nothing to do.
    // A line that cannot be written, out of memory, is lost alone.
    dispatch_async(logQueue, [this] {
        (void)runAtBoundary([this] {
            pending_.writeEach([this](std::string_view line) {
                (void)runAtBoundary([&] { writer_.writeLine(location(), line); });
            });
        });
    });
}

}  // namespace kelvane
