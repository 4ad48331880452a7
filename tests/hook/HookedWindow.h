#pragma once

// What the window hook's tests look at: the hook's own state, run-time methods of a class and the
// four-finger recognisers of a window.

#include <cstdlib>
#include <memory>
#include <vector>

#include "hook/WindowHook.h"
#include "platform/objc/Runtime.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/OwnMethod.h"

namespace kelvane {

// The window hook's process-wide state, which the library shows this class alone.
class WindowHookInspection {
  public:
    static BecomeKeyWindowIMP savedBecomeKeyWindow() {
        return windowHookState(WindowHookTestKey()).savedBecomeKeyWindow;
    }
    static const NSMutableSet<NSObject>* hookedWindows() {
        return windowHookState(WindowHookTestKey()).hookedWindows;
    }
};

inline SEL becomeKeyWindowSelector() {
    return sel_registerName("becomeKeyWindow");
}

inline SEL fourFingerPressSelector() {
    return sel_registerName("_handleFourFingerPress:");
}

// A phone-sized window of `cls` that shows a plain root controller.
inline std::shared_ptr<UIWindow> makeWindow(Class cls = objc_getClass("UIWindow")) {
    auto window = UIWindow::make(CGRectMake(0, 0, 390, 844), cls);
    window->setRootViewController(UIViewController::make());
    return window;
}

// The window's long-press recognisers for four fingers held one second.
inline std::vector<std::shared_ptr<UILongPressGestureRecognizer>> fourFingerPresses(
    const UIWindow& window) {
    std::vector<std::shared_ptr<UILongPressGestureRecognizer>> found;
    for (const auto& recognizer : window.gestureRecognizers()) {
        auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer);
        if (press && press->numberOfTouchesRequired() == 4 &&
            press->minimumPressDuration() == 1.0) {
            found.push_back(press);
        }
    }
    return found;
}

}  // namespace kelvane
