#pragma once

// A touch event: the fingers that changed at one moment. Fingers that rest without moving need
// not be reported again.

#include <chrono>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UITouch.h"

namespace kelvane::inline platform {

using NSTimeInterval = double;

struct UIEvent {
    // Seconds on the main run loop's clock, so that a timestamp and the loop's timers agree.
    NSTimeInterval timestamp = 0;
    std::vector<UITouch> touches;

    // The timestamp of an event that happens now.
    static NSTimeInterval currentTimestamp() {
        return std::chrono::duration<NSTimeInterval>(MainRunLoop::Clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace kelvane::inline platform
