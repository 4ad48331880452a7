/*
 * Keeps a window's root controller, open menu and gesture recognisers, and records the key window
 * in one slot for the process. The root view sits at the bottom of the subviews, so the views that
 * presentation adds stay above it. The open menu is no subview, so tap tests and description deal
 * with it separately. Both tapReaches and describeScreen run a layout pass first, because they
 * read frames.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <utility>

#include "platform/LeakedForProcess.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIMenu.h"
#include "platform/uikit/UIViewController.h"

namespace kelvane::inline platform {

namespace {

// The process's key window; main thread only.
std::weak_ptr<UIWindow>& keyWindowSlot() {
    // The slot is weak: being key does not keep a window alive, and a destroyed key window reads
    // as nullptr.
    static auto& slot = leakedForProcess<std::weak_ptr<UIWindow>>();
    return slot;
}

}  // namespace

UIWindow::UIWindow(MadeByMake key, CGRect frame)
    : UIWindow(key, frame, objc_getClass("UIWindow")) {}

UIWindow::UIWindow(MadeByMake, CGRect frame, Class cls) : UIView(frame, cls) {}

std::shared_ptr<UIWindow> UIWindow::make(CGRect frame) {
    return std::make_shared<UIWindow>(MadeByMake(), frame);
}

std::shared_ptr<UIWindow> UIWindow::make(CGRect frame, Class cls) {
    return std::make_shared<UIWindow>(MadeByMake(), frame, cls);
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> rootViewController) {
    // The check avoids loading the outgoing controller's view merely to remove it.
    if (rootViewController_ && rootViewController_->isViewLoaded()) {
        rootViewController_->view()->removeFromSuperview();
    }
    rootViewController_ = std::move(rootViewController);
    if (rootViewController_ == nullptr) {
        return;
    }
    std::shared_ptr<UIView> rootView = rootViewController_->view();
    // Bounds, not the frame: a 300 by 400 window at (10, 20) gives the root view the frame (0, 0,
    // 300, 400).
    rootView->setFrame(bounds());
    insertSubview(rootView, 0);
    rootView->layoutIfNeeded();
}

void UIWindow::makeKeyWindow() {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    static const SEL becomeKeyWindowSelector = sel_registerName("becomeKeyWindow");
    if (class_getMethodImplementation(objcClass(), becomeKeyWindowSelector) == nullptr) {
        becomeKeyWindow();
        return;
    }
    // The slot changes only if the implementation that runs calls becomeKeyWindow(); an override
    // that leaves this out keeps the previous key window.
    objc_msgSend(this, becomeKeyWindowSelector);
}

void UIWindow::becomeKeyWindow() {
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
    // Closing may destroy the menu and `items` with it, so neither is used below; `action` is held
    // by value and survives. Closing before the handler runs also lets the handler open another
    // menu that stays open.
    openMenu_.reset();
    if (action->handler()) {
        action->handler()(action);
    }
    return true;
}

void UIWindow::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (recognizer == nullptr || std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                                           recognizer) != gestureRecognizers_.end()) {
        return;
    }
    // A recogniser belongs to one window at a time.
    if (auto previous = std::dynamic_pointer_cast<UIWindow>(recognizer->view())) {
        previous->removeGestureRecognizer(recognizer);
    }
    gestureRecognizers_.push_back(recognizer);
    // Has to follow the removal from the previous window, which sets the recogniser's view to
    // null.
    recognizer->setView(sharedSelf(*this));
}

void UIWindow::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    // A null or unattached recogniser is not found, and nothing changes.
    auto found = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (found == gestureRecognizers_.end()) {
        return;
    }
    // `recognizer` may be the very element erased here, so it is held until it has been told.
    const std::shared_ptr<UIGestureRecognizer> removed = *found;
    gestureRecognizers_.erase(found);
    removed->setView(nullptr);
}

void UIWindow::sendEvent(const UIEvent& event) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    // A recogniser's action may attach or remove recognisers; this event goes to those attached
    // when it arrived.
    const std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers = gestureRecognizers_;
    // An action that attaches a recogniser could reallocate the member vector in mid-loop. The
    // copy avoids this and keeps a removed recogniser alive until the loop ends.
    for (const std::shared_ptr<UIGestureRecognizer>& recognizer : recognizers) {
        recognizer->handleEvent(event);
    }
}

bool UIWindow::tapReaches(const UIView& view) {
    layoutIfNeeded();
    if (openMenu_ != nullptr) {
        // The tap is used up here, even when `view` belongs to another window.
        openMenu_.reset();
        return false;
    }
    // A view of another tree has its frame in other coordinates, so its centre would mean nothing
    // to this window's hitTest.
    if (view.window().get() != this) {
        return false;
    }
    const CGRect frame = view.frameInWindow();
    // A view at (20, 100) in the window, 80 wide and 40 high, is tapped at (60, 120).
    std::shared_ptr<UIView> hit = hitTest({CGRectGetMidX(frame), CGRectGetMidY(frame)});
    // A hit on a label inside a button reaches the button, but a hit on the button itself does not
    // reach the label.
    return hit != nullptr && hit->isDescendantOfView(view);
}

ScreenNode UIWindow::describeScreen() {
    layoutIfNeeded();
    // describe() is const and runs no layout, so called alone it reports the frames as last
    // stored.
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
    // With root R presenting A and A presenting B, the children are R, A, B, then any menu.
    // Subviews added directly to the window are not listed, as the base class's describe() is not
    // used.
    for (std::shared_ptr<UIViewController> controller = rootViewController_; controller;
         controller = controller->presentedViewController()) {
        node.children.push_back(controller->describe());
    }
    if (openMenu_ != nullptr) {
        node.children.push_back(openMenu_->describe());
    }
    return node;
}

}  // namespace kelvane::inline platform
