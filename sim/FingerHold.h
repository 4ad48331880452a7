#pragma once

// The four-finger press of the terminal front end, as a hold a terminal can express. A key's
// press is one event, and a key held down repeats, so:
//   - `f` puts four fingers down; they stay while `f` keeps repeating and lift by themselves once
//     they have been down `kHold` (long enough for the one-second long press to open the settings
//     screen) and no `f` has come for `kRepeatGap`;
//   - `F` puts four fingers down until `F` comes again, for holds of any length.

#include <chrono>
#include <optional>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "sim/FingerTouches.h"

namespace kelvane {

inline namespace platform {
class UIWindow;
}  // namespace platform

class FingerHold {
  public:
    using Clock = MainRunLoop::Clock;
    static constexpr auto kHold = std::chrono::milliseconds(1200);
    static constexpr auto kRepeatGap = std::chrono::milliseconds(600);

    // `f`: fingers down, or a held `f` repeating.
    void hold(UIWindow& window, Clock::time_point now);
    // `F`: fingers down until `F` again, or lifted when they are kept down.
    void toggleKeep(UIWindow& window, Clock::time_point now);
    // Lifts the fingers once their hold is over; true when they lifted.
    bool update(UIWindow& window, Clock::time_point now);

    bool down() const { return touches_.fingersDown() > 0; }
    // When the fingers lift by themselves; none when none are down or they are kept down.
    std::optional<Clock::time_point> liftAt() const;
    // What the note on the rule says while fingers are down.
    std::string note(Clock::time_point now) const;

  private:
    FingerTouches touches_;
    Clock::time_point downAt_;
    Clock::time_point lastPress_;
    bool kept_ = false;
};

}  // namespace kelvane
