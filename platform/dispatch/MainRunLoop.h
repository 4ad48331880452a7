#pragma once

// The main run loop: it drains the main queue and fires timers on the main thread, the thread
// that loaded the platform library. Tests and hosts drive it explicitly, always with a bound.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/dispatch/Dispatch.h"

namespace kelvane::inline platform {

class MainRunLoop {
  public:
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;

    static bool isMainThread();

    // Runs every main-queue item and timer that is due; when none is, waits at most `timeout`
    // for one. Returns how many ran.
    static std::size_t runOnce(std::chrono::milliseconds timeout);

    // Runs the loop until `condition` holds (checked before waiting and after each batch of work)
    // or `timeout` has passed.
    // Returns whether the condition held.
    [[nodiscard]] static bool runUntil(const std::function<bool()>& condition,
                                       std::chrono::milliseconds timeout);

    // Runs the loop for `duration`.
    static void runFor(std::chrono::milliseconds duration);

    // A timer fires once, on the main thread, when the loop runs after `delay` has passed.
    static TimerId addTimer(std::chrono::nanoseconds delay, dispatch_block_t work);
    static void cancelTimer(TimerId timer);

    // Makes a waiting runOnce return early, for hosts that also wait on other input.
    static void wakeUp();
};

}  // namespace kelvane::inline platform
