#pragma once

// The root of a tree of views on screen. It shows its root view controller's view, the views of
// the controllers presented from there above it, and at most one open menu above everything.
// One window of the process is the key window. Touch events delivered to the window go to the
// gesture recognisers attached to it.

#include <memory>
#include <vector>

#include "platform/objc/Runtime.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

class UIAction;
class UIGestureRecognizer;
class UIMenu;
class UIViewController;

class UIWindow : public UIView {
  public:
    // An instance of the run-time class "UIWindow" once the toolkit's classes are registered
    // (registerUIKitClasses), else of no run-time class.
    UIWindow(MadeByMake key, CGRect frame);
    // An instance of `cls`, a run-time subclass of "UIWindow".
    UIWindow(MadeByMake key, CGRect frame, Class cls);
    // initWithFrame:
    static std::shared_ptr<UIWindow> make(CGRect frame);
    // initWithFrame: on an instance of `cls`, a run-time subclass of "UIWindow".
    static std::shared_ptr<UIWindow> make(CGRect frame, Class cls);

    const std::shared_ptr<UIViewController>& rootViewController() const {
        return rootViewController_;
    }
    // Shows the controller's view below everything else in the window, filling it.
    void setRootViewController(std::shared_ptr<UIViewController> rootViewController);

    // Makes this window the key window of the process by sending it becomeKeyWindow through the
    // object runtime, so that whatever implementation the runtime holds for its class runs. A
    // window whose class has no such implementation becomes key directly.
    void makeKeyWindow();
    // The toolkit's own work when the window becomes key: it records this window as the key
    // window. The runtime's becomeKeyWindow implementation calls it.
    void becomeKeyWindow();
    bool isKeyWindow() const;
    // The key window, or nullptr when there is none (or it no longer exists).
    static std::shared_ptr<UIWindow> keyWindow();

    // The menu shown above everything, or nullptr. A button opens it.
    const std::shared_ptr<UIMenu>& openMenu() const { return openMenu_; }
    void presentMenu(std::shared_ptr<UIMenu> menu);
    void dismissMenu();
    // Picks an item of the open menu: the menu closes, then the item's handler runs with the
    // item. False, and nothing happens, when no menu is open or the item is not in it.
    [[nodiscard]] bool chooseMenuAction(std::shared_ptr<UIAction> action);

    // A tap at the centre of `view`, after a layout pass: whether it reaches `view` (or a view
    // inside it) rather than a view that lies above it there. A tap while a menu is open only
    // closes the menu and reaches nothing.
    [[nodiscard]] bool tapReaches(const UIView& view);

    // The window owns the recognisers attached to it; each sees every touch event delivered to
    // the window, in the order they were attached.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }
    // Delivers a touch event, with locations in window coordinates.
    void sendEvent(const UIEvent& event);

    // What the window shows now, after a layout pass: the root controller, then each controller
    // presented in turn, then the open menu.
    ScreenNode describeScreen();
    ScreenNode describe() const override;

  private:
    std::shared_ptr<UIViewController> rootViewController_;
    std::shared_ptr<UIMenu> openMenu_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
};

}  // namespace kelvane::inline platform
