#pragma once

// A fixture with a key window the size of a phone screen showing an empty root controller.

#include <gtest/gtest.h>

#include <memory>

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        window_->setRootViewController(root_);
        window_->makeKeyWindow();
    }

    std::shared_ptr<UIView> rootView() { return root_->view(); }

    std::shared_ptr<UIWindow> window_ = UIWindow::make(CGRectMake(0, 0, 390, 844));
    std::shared_ptr<UIViewController> root_ = UIViewController::make();
};

}  // namespace kelvane
