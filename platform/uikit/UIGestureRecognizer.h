#pragma once

// The base of gesture recognisers. A recogniser attached to a window sees every touch event the
// window receives, follows the fingers it has seen touch down, and moves through its states as
// its subclass decides. Each change to began, changed, ended or cancelled sends the action to
// the target through the object runtime, with the recogniser as the one argument. After ending,
// being cancelled or failing, it waits until every finger it follows has lifted, then becomes
// possible again for the next gesture. Main thread only; always owned by a std::shared_ptr.

#include <memory>
#include <set>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/objc/Runtime.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

namespace kelvane::inline platform {

class UIView;
class UIWindow;

enum UIGestureRecognizerState : int64_t {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizer : public NSObject {
  public:
    ~UIGestureRecognizer() override;

    UIGestureRecognizerState state() const { return state_; }
    // The view the recogniser is attached to, or nullptr.
    std::shared_ptr<UIView> view() const { return view_.lock(); }

  protected:
    // initWithTarget:action: the target is held weakly; once it is gone no action is sent.
    UIGestureRecognizer(const std::shared_ptr<NSObject>& target, SEL action);

    // The touches of one event that are in that phase, for fingers this recogniser follows.
    // Each is called only with at least one touch.
    virtual void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) = 0;
    virtual void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) = 0;
    virtual void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) = 0;
    virtual void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) = 0;
    // Forgets the last gesture, right before the state becomes possible again.
    virtual void reset() = 0;

    void setState(UIGestureRecognizerState state);

  private:
    friend class UIWindow;

    // Called by the window the recogniser is attached to.
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    void handleEvent(const UIEvent& event);
    void sendAction();

    std::weak_ptr<NSObject> target_;
    SEL action_;
    std::weak_ptr<UIView> view_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    // The fingers seen touching down that have not lifted yet.
    std::set<uint64_t> fingersDown_;
};

}  // namespace kelvane::inline platform
