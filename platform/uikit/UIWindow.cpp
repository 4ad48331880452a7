#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <utility>

#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIMenu.h"
#include "platform/uikit/UIViewController.h"

namespace {

// The process's key window; main thread only. Leaked on purpose, like every process-wide
// singleton.
std::weak_ptr<UIWindow>& keyWindowSlot() {
    static auto* slot = new std::weak_ptr<UIWindow>;
    return *slot;
}

}  // namespace

UIWindow::UIWindow(CGRect frame) : UIView(frame) {}

std::shared_ptr<UIWindow> UIWindow::make(CGRect frame) {
    return std::make_shared<UIWindow>(frame);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> rootViewController) {
    if (rootViewController_ && rootViewController_->isViewLoaded()) {
        rootViewController_->view()->removeFromSuperview();
    }
    rootViewController_ = std::move(rootViewController);
    if (rootViewController_ == nullptr) {
        return;
    }
    std::shared_ptr<UIView> rootView = rootViewController_->view();
    rootView->setFrame(bounds());
    insertSubview(rootView, 0);
    rootView->layoutIfNeeded();
}

void UIWindow::makeKeyWindow() {
    keyWindowSlot() = sharedSelf(*this);
}

bool UIWindow::isKeyWindow() const {
    return keyWindowSlot().lock().get() == this;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
    return keyWindowSlot().lock();
}

void UIWindow::presentMenu(std::shared_ptr<UIMenu> menu) {
    openMenu_ = std::move(menu);
}

void UIWindow::dismissMenu() {
    openMenu_.reset();
}

bool UIWindow::chooseMenuAction(std::shared_ptr<UIAction> action) {
    if (openMenu_ == nullptr || action == nullptr) {
        return false;
    }
    const auto& items = openMenu_->children();
    if (std::find(items.begin(), items.end(), action) == items.end()) {
        return false;
    }
    openMenu_.reset();
    if (action->handler()) {
        action->handler()(action);
    }
    return true;
}

bool UIWindow::tapReaches(const UIView& view) {
    layoutIfNeeded();
    if (openMenu_ != nullptr) {
        openMenu_.reset();
        return false;
    }
    if (view.window().get() != this) {
        return false;
    }
    const CGRect frame = view.frameInWindow();
    std::shared_ptr<UIView> hit = hitTest({CGRectGetMidX(frame), CGRectGetMidY(frame)});
    return hit != nullptr && hit->isDescendantOfView(view);
}

ScreenNode UIWindow::describeScreen() {
    layoutIfNeeded();
    return describe();
}

ScreenNode UIWindow::describe() const {
    ScreenNode node;
    node.kind = "UIWindow";
    node.frame = frameInWindow();
    node.object = std::const_pointer_cast<NSObject>(weak_from_this().lock());
    if (isKeyWindow()) {
        node.states.push_back("key");
    }
    for (std::shared_ptr<UIViewController> controller = rootViewController_; controller;
         controller = controller->presentedViewController()) {
        node.children.push_back(controller->describe());
    }
    if (openMenu_ != nullptr) {
        node.children.push_back(openMenu_->describe());
    }
    return node;
}
