/*
 * Creates the window in a block queued on the main queue, then runs the main run loop until the
 * window is key or five seconds have passed. Resizing works on the window that block stored and
 * gives false before there is one.
 */
#include "sim/HostApp.h"

#include <chrono>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

bool HostApp::launch(CGSize size) {
    dispatch_async(dispatch_get_main_queue(), [this, size] {
        window_ = UIWindow::make(CGRect{{0, 0}, size});
        window_->setRootViewController(UIViewController::make());
        window_->makeKeyWindow();
    });
    return MainRunLoop::runUntil([this] { return window_ != nullptr && window_->isKeyWindow(); },
                                 std::chrono::seconds(5));
}

bool HostApp::resize(CGSize size) {
    if (window_ == nullptr || window_->frame().size == size) {
        return false;
    }
    window_->setFrame(CGRect{{0, 0}, size});
    // The root controller's view and every presented controller's view fill the window.
    for (const std::shared_ptr<UIView>& view : window_->subviews()) {
        // Bounds, not frame: a subview is placed in the window's own coordinates.
        view->setFrame(window_->bounds());
    }
    return true;
}

}  // namespace kelvane
