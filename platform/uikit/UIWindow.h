#pragma once

// The root of a tree of views on screen. It shows its root view controller's view, the views of
// the controllers presented from there above it, and at most one open menu above everything.
// One window of the process is the key window.

#include <memory>

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIView.h"

class UIAction;
class UIMenu;
class UIViewController;

class UIWindow : public UIView {
  public:
    explicit UIWindow(CGRect frame);
    // initWithFrame:
    static std::shared_ptr<UIWindow> make(CGRect frame);

    const std::shared_ptr<UIViewController>& rootViewController() const {
        return rootViewController_;
    }
    // Shows the controller's view below everything else in the window, filling it.
    void setRootViewController(std::shared_ptr<UIViewController> rootViewController);

    // Makes this window the key window of the process.
    void makeKeyWindow();
    bool isKeyWindow() const;
    // The key window, or nullptr when there is none (or it no longer exists).
    static std::shared_ptr<UIWindow> keyWindow();

    // The menu shown above everything, or nullptr. A button opens it.
    const std::shared_ptr<UIMenu>& openMenu() const { return openMenu_; }
    void presentMenu(std::shared_ptr<UIMenu> menu);
    void dismissMenu();
    // Picks an item of the open menu: the menu closes, then the item's handler runs with the
    // item. False, and nothing happens, when no menu is open or the item is not in it.
    bool chooseMenuAction(std::shared_ptr<UIAction> action);

    // A tap at the centre of `view`, after a layout pass: whether it reaches `view` (or a view
    // inside it) rather than a view that lies above it there. A tap while a menu is open only
    // closes the menu and reaches nothing.
    bool tapReaches(const UIView& view);

    // What the window shows now, after a layout pass: the root controller, then each controller
    // presented in turn, then the open menu.
    ScreenNode describeScreen();
    ScreenNode describe() const override;

  private:
    std::shared_ptr<UIViewController> rootViewController_;
    std::shared_ptr<UIMenu> openMenu_;
};
