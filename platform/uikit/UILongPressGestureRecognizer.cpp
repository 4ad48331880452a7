#include "platform/uikit/UILongPressGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kelvane::inline platform {

namespace {

CGFloat distance(CGPoint from, CGPoint to) {
    // This is the straight-line distance: a move of 6 across and 8 down is 10, which the default
    // allowance still accepts because only more than 10 fails.
    return std::hypot(to.x - from.x, to.y - from.y);
}

}  // namespace

UILongPressGestureRecognizer::UILongPressGestureRecognizer(MadeByMake,
                                                           const std::shared_ptr<NSObject>& target,
                                                           SEL action)
    : UIGestureRecognizer(target, action) {}

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() {
    stopTimer();
}

std::shared_ptr<UILongPressGestureRecognizer> UILongPressGestureRecognizer::make(
    const std::shared_ptr<NSObject>& target, SEL action) {
    return std::make_shared<UILongPressGestureRecognizer>(MadeByMake(), target, action);
}

void UILongPressGestureRecognizer::touchesBegan(const std::vector<UITouch>& touches,
                                                const UIEvent& event) {
    // Fingers that land after the press has begun or failed are not recorded, so they neither fail
    // the press nor end it by lifting.
    if (state() != UIGestureRecognizerStatePossible) {
        return;
    }
    for (const UITouch& touch : touches) {
        startLocations_.emplace(touch.identifier, touch.location);
    }
    if (startLocations_.size() > numberOfTouchesRequired_) {
        fail();
    } else if (startLocations_.size() == numberOfTouchesRequired_) {
        // With two fingers required, landing at 1.0 s and 1.3 s, the duration counts from 1.3 s.
        startTimer(event.timestamp);
    }
}

void UILongPressGestureRecognizer::touchesMoved(const std::vector<UITouch>& touches,
                                                const UIEvent& /*event*/) {
    if (isPressing()) {
        // A move by any followed finger counts as a change here, with no limit on distance.
        setState(UIGestureRecognizerStateChanged);
        return;
    }
    if (state() != UIGestureRecognizerStatePossible) {
        return;
    }
    const bool movedTooFar = std::any_of(touches.begin(), touches.end(), [&](const UITouch& touch) {
        auto start = startLocations_.find(touch.identifier);
        return start != startLocations_.end() &&
               distance(start->second, touch.location) > allowableMovement_;
    });
    if (movedTooFar) {
        fail();
    }
}

void UILongPressGestureRecognizer::touchesEnded(const std::vector<UITouch>& touches,
                                                const UIEvent& /*event*/) {
    if (state() == UIGestureRecognizerStatePossible) {
        fail();
        return;
    }
    // An extra finger that landed during the press has no start location, so lifting it leaves the
    // press going.
    const bool pressingFingerLifted = std::any_of(
        touches.begin(), touches.end(),
        [&](const UITouch& touch) { return startLocations_.contains(touch.identifier); });
    if (isPressing() && pressingFingerLifted) {
        setState(UIGestureRecognizerStateEnded);
    }
}

void UILongPressGestureRecognizer::touchesCancelled(const std::vector<UITouch>& /*touches*/,
                                                    const UIEvent& /*event*/) {
    // Unlike lifting, cancellation is not matched against the start locations: any followed finger
    // cancels the press.
    if (state() == UIGestureRecognizerStatePossible) {
        fail();
    } else if (isPressing()) {
        setState(UIGestureRecognizerStateCancelled);
    }
}

void UILongPressGestureRecognizer::reset() {
    stopTimer();
    startLocations_.clear();
}

void UILongPressGestureRecognizer::startTimer(NSTimeInterval pressStart) {
    // Time already spent before the event was handled is taken off. For a press at 10.0 s with a
    // duration of 0.5 s, handling at 10.2 s leaves 0.3 s, and handling at 10.7 s leaves 0 rather
    // than a negative delay.
    const NSTimeInterval remaining =
        std::max(0.0, pressStart + minimumPressDuration_ - UIEvent::currentTimestamp());
    // The timer holds the recogniser weakly, so a pending press does not keep it alive.
    std::weak_ptr<NSObject> weakSelf = weak_from_this();
    timer_ = MainRunLoop::addTimer(
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<NSTimeInterval>(remaining)),
        [weakSelf] {
            if (auto self =
                    std::static_pointer_cast<UILongPressGestureRecognizer>(weakSelf.lock())) {
                self->pressHeld();
            }
        });
}

void UILongPressGestureRecognizer::stopTimer() {
    if (timer_) {
        MainRunLoop::cancelTimer(*timer_);
        timer_.reset();
    }
}

void UILongPressGestureRecognizer::fail() {
    stopTimer();
    setState(UIGestureRecognizerStateFailed);
}

void UILongPressGestureRecognizer::pressHeld() {
    // The timer has fired, so its id is forgotten first; a later stopTimer() then has nothing to
    // cancel.
    timer_.reset();
    if (state() == UIGestureRecognizerStatePossible) {
        setState(UIGestureRecognizerStateBegan);
    }
}

}  // namespace kelvane::inline platform
