/*
 * Keeps the list of fingers that are down and sends each change to the window as one event holding
 * all the touches that changed, with identifiers that are not reused.
 */
#include "sim/FingerTouches.h"

#include "platform/uikit/UIWindow.h"

namespace kelvane {

namespace {

constexpr CGFloat kFingerSpacing = 40;

}  // namespace

void FingerTouches::touchDown(UIWindow& window, std::size_t count) {
    const CGRect bounds = window.bounds();
    UIEvent event{UIEvent::currentTimestamp(), {}};
    for (std::size_t i = 0; i < count; ++i) {
        // down_ grows with each pass, so four fingers land at -60, -20, 20 and 60 from the centre.
        const CGFloat offset = static_cast<CGFloat>(down_.size()) * kFingerSpacing;
        UITouch touch{nextIdentifier_++,
                      UITouchPhaseBegan,
                      {CGRectGetMidX(bounds) - 60 + offset, CGRectGetMidY(bounds)}};
        down_.push_back(touch);
        event.touches.push_back(touch);
    }
    if (event.touches.empty()) {
        return;
    }
    downSince_ = event.timestamp;
    window.sendEvent(event);
}

void FingerTouches::liftAll(UIWindow& window) {
    if (down_.empty()) {
        return;
    }
    UIEvent event{UIEvent::currentTimestamp(), {}};
    for (UITouch touch : down_) {
        touch.phase = UITouchPhaseEnded;
        event.touches.push_back(touch);
    }
    // Emptied before sending, so code run by the event already sees no finger down.
    down_.clear();
    window.sendEvent(event);
}

}  // namespace kelvane
