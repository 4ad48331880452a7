#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/objc/MessageSend.h"

namespace kelvane::inline platform {

namespace {

std::vector<UITouch> touchesIn(const std::vector<UITouch>& touches, UITouchPhase phase) {
    std::vector<UITouch> inPhase;
    for (const UITouch& touch : touches) {
        if (touch.phase == phase) {
            inPhase.push_back(touch);
        }
    }
    return inPhase;
}

bool isFinished(UIGestureRecognizerState state) {
    return state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
           state == UIGestureRecognizerStateFailed;
}

}  // namespace

UIGestureRecognizer::UIGestureRecognizer(const std::shared_ptr<NSObject>& target, SEL action)
    : NSObject(nullptr), target_(target), action_(action) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

UIGestureRecognizer::~UIGestureRecognizer() {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    // The state is stored before the send, so the action reads the new state from the recogniser.
    // Possible and failed change the state silently.
    state_ = state;
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged ||
        state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled) {
        sendAction();
    }
}

void UIGestureRecognizer::sendAction() {
    std::shared_ptr<NSObject> target = target_.lock();
    if (target == nullptr || action_ == nullptr) {
        return;
    }
    // The action may detach this recogniser from its window; it lives until the send returns.
    std::shared_ptr<NSObject> self = weak_from_this().lock();
    objc_msgSend<void>(target.get(), action_, static_cast<id>(this));
}

void UIGestureRecognizer::handleEvent(const UIEvent& event) {
    std::vector<UITouch> began;
    for (const UITouch& touch : touchesIn(event.touches, UITouchPhaseBegan)) {
        // The insertion reports false for a finger already down, so a repeated began for it is
        // dropped.
        if (fingersDown_.insert(touch.identifier).second) {
            began.push_back(touch);
        }
    }
    // Later phases count only for fingers seen touching down.
    auto followed = [&](UITouchPhase phase) {
        std::vector<UITouch> touches = touchesIn(event.touches, phase);
        std::erase_if(touches, [&](const UITouch& touch) {
            return !fingersDown_.contains(touch.identifier);
        });
        return touches;
    };
    // The began fingers are recorded by now, so a finger that touches down and lifts within one
    // event is followed through both phases.
    std::vector<UITouch> moved = followed(UITouchPhaseMoved);
    std::vector<UITouch> ended = followed(UITouchPhaseEnded);
    std::vector<UITouch> cancelled = followed(UITouchPhaseCancelled);

    if (!began.empty()) {
        touchesBegan(began, event);
    }
    if (!moved.empty()) {
        touchesMoved(moved, event);
    }
    if (!ended.empty()) {
        touchesEnded(ended, event);
    }
    if (!cancelled.empty()) {
        touchesCancelled(cancelled, event);
    }
    // Fingers leave the set only after the hooks have run, whether they lifted or were cancelled.
    for (const std::vector<UITouch>* lifted : {&ended, &cancelled}) {
        for (const UITouch& touch : *lifted) {
            fingersDown_.erase(touch.identifier);
        }
    }
    // A two-finger gesture that ended when the first finger lifted stays ended until the second
    // lifts too. A state that is not finished gets no reset here, so a subclass has to end, cancel
    // or fail by the time its last finger is up.
    if (fingersDown_.empty() && isFinished(state_)) {
        reset();
        state_ = UIGestureRecognizerStatePossible;
    }
}

}  // namespace kelvane::inline platform
