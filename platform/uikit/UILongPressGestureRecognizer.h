#pragma once

// A press of a number of fingers held still for a minimum duration. It begins when exactly the
// required number of fingers has been down for the minimum duration, measured by a main run
// loop timer from the timestamp of the event that completed the number. Before that it fails
// when a finger lifts or is cancelled, when more fingers than required touch down, or when a
// finger moves further than the allowable movement from where it touched down. Once begun, each
// move of a finger is a change, the lifting of a pressing finger ends it, and a cancelled finger
// cancels it.

#include <map>
#include <memory>
#include <optional>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIGestureRecognizer.h"

namespace kelvane::inline platform {

class UILongPressGestureRecognizer : public UIGestureRecognizer {
  public:
    UILongPressGestureRecognizer(MadeByMake key, const std::shared_ptr<NSObject>& target,
                                 SEL action);
    ~UILongPressGestureRecognizer() override;
    // initWithTarget:action:
    static std::shared_ptr<UILongPressGestureRecognizer> make(
        const std::shared_ptr<NSObject>& target, SEL action);

    uint64_t numberOfTouchesRequired() const { return numberOfTouchesRequired_; }
    void setNumberOfTouchesRequired(uint64_t count) { numberOfTouchesRequired_ = count; }
    NSTimeInterval minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(NSTimeInterval seconds) { minimumPressDuration_ = seconds; }
    // How far, in points, a finger may move before the press begins.
    CGFloat allowableMovement() const { return allowableMovement_; }

  protected:
    void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;
    void reset() override;

  private:
    bool isPressing() const {
        return state() == UIGestureRecognizerStateBegan ||
               state() == UIGestureRecognizerStateChanged;
    }
    void startTimer(NSTimeInterval pressStart);
    void stopTimer();
    void fail();
    void pressHeld();

    uint64_t numberOfTouchesRequired_ = 1;
    NSTimeInterval minimumPressDuration_ = 0.5;
    CGFloat allowableMovement_ = 10;
    // Where each finger of the press touched down.
    std::map<uint64_t, CGPoint> startLocations_;
    std::optional<MainRunLoop::TimerId> timer_;
};

}  // namespace kelvane::inline platform
