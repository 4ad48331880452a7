#pragma once

// Fingers on the key window: touching down and lifting, delivered as touch events with the
// timestamps of the moment they happen.

#include <cstddef>
#include <vector>

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

namespace kelvane {

inline namespace platform {
class UIWindow;
}  // namespace platform

class FingerTouches {
  public:
    // `count` more fingers touch down, side by side around the window's centre.
    void touchDown(UIWindow& window, std::size_t count);
    // Every finger that is down lifts.
    void liftAll(UIWindow& window);

    std::size_t fingersDown() const { return down_.size(); }
    // When the last finger touched down, on the main run loop's clock.
    NSTimeInterval downSince() const { return downSince_; }

  private:
    std::vector<UITouch> down_;
    uint64_t nextIdentifier_ = 1;
    NSTimeInterval downSince_ = 0;
};

}  // namespace kelvane
