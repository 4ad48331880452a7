#include "core/LogPacing.h"

#include <memory>

#include "log/LogQueue.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

void LogPacing::waitUntilFewAreLeft() {
    while (!gaveUp_ && written_.size() >= kChunksAhead) {
        if (written_.front().wait_for(kStuckAfter) != std::future_status::ready) {
            gaveUp_ = true;
            written_.clear();
            return;
        }
        written_.pop_front();
    }
}

void LogPacing::chunkHandedOver() {
    if (gaveUp_) {
        return;
    }
    // Shared with the marker, which may run after this pacing has gone.
    auto reached = std::make_shared<std::promise<void>>();
    written_.push_back(reached->get_future());
    dispatch_async(logQueue(), [reached] { reached->set_value(); });
}

}  // namespace kelvane
