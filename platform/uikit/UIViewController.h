#pragma once

// A controller of one screen's view. The view is made the first time it is asked for: loadView
// makes it, then viewDidLoad runs, once.
//
// A controller presents at most one other controller at a time; the presented controller's view
// covers the window of the presenter until it is dismissed. A controller inside a container (a
// navigation controller) presents through its outermost container, as the platform does, so the
// container is the presenting controller. Presentation and dismissal take effect at once; the
// `animated` flags are accepted and nothing animates.

#include <functional>
#include <memory>
#include <string>

#include "platform/objc/NSObject.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

class UINavigationController;

class UIViewController : public NSObject {
  public:
    explicit UIViewController(MadeByMake key);
    // new
    static std::shared_ptr<UIViewController> make();
    ~UIViewController() override;

    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Shows `viewController` above this controller's window. Refused, with a message on standard
    // error, when the presenter already presents one, when its view is in no window, or when
    // `viewController` is already shown elsewhere. `completion`, if any, runs once it is shown.
    void presentViewController(std::shared_ptr<UIViewController> viewController, bool animated,
                               std::function<void()> completion);
    // Dismisses the controller this one presents, with everything that one presents; when this
    // one presents nothing, the presenter dismisses this one. `completion`, if any, runs after
    // the dismissal; when there is nothing to dismiss nothing happens.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion);
    std::shared_ptr<UIViewController> presentedViewController() const;
    std::shared_ptr<UIViewController> presentingViewController() const;

    // The container that holds this controller, if any.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    // The nearest navigation controller among the containers of this controller.
    std::shared_ptr<UINavigationController> navigationController() const;

    // Called once, right after the view has been made.
    virtual void viewDidLoad() {}
    // Called at the start of each layout pass of the view, before it places its subviews.
    virtual void viewWillLayoutSubviews() {}

    // What the controller shows: its title and its view.
    virtual ScreenNode describe();

  protected:
    // Makes the view; the default is an empty view. Overrides end with setView.
    virtual void loadView();
    void setView(std::shared_ptr<UIView> view);

  private:
    friend class UINavigationController;

    // This controller, or its outermost container: the one that presents for it.
    const UIViewController& presentationContext() const;
    UIViewController& presentationContext();
    // Whether the controller is presented, contained, or has its view in some tree.
    bool isShown() const;
    void dismissPresented();

    std::shared_ptr<UIView> view_;
    std::string title_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    std::weak_ptr<UIViewController> parent_;
};

}  // namespace kelvane::inline platform
