#include "sim/ScreenActions.h"

#include <memory>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane {

namespace {

// The controller presented on top of every other one, or nullptr when none is presented.
std::shared_ptr<UIViewController> topPresented(UIWindow& window) {
    std::shared_ptr<UIViewController> top;
    for (std::shared_ptr<UIViewController> controller =
             window.rootViewController() ? window.rootViewController()->presentedViewController()
                                         : nullptr;
         controller != nullptr; controller = controller->presentedViewController()) {
        top = controller;
    }
    return top;
}

bool closeMenuOrAlert(UIWindow& window) {
    if (window.openMenu() != nullptr) {
        window.dismissMenu();
        return true;
    }
    // The cast also gives nullptr when nothing is presented.
    auto alert = std::dynamic_pointer_cast<UIAlertController>(topPresented(window));
    if (alert == nullptr) {
        return false;
    }
    for (const std::shared_ptr<UIAlertAction>& action : alert->actions()) {
        if (action->style() == UIAlertActionStyleCancel) {
            // Taps the action instead of just dismissing, so that the alert handles it as a choice
            // of Cancel. A false result lets the callers try their next step.
            return alert->tapAction(action);
        }
    }
    alert->dismissViewControllerAnimated(true, nullptr);
    return true;
}

}  // namespace

bool goBack(UIWindow& window) {
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(topPresented(window));
    // When the controller on top is not a navigation controller, the root one is used.
    if (navigation == nullptr) {
        navigation = std::dynamic_pointer_cast<UINavigationController>(window.rootViewController());
    }
    // The pop gives nullptr when only the root screen is left, which counts as not going back.
    return navigation != nullptr && navigation->popViewControllerAnimated(true) != nullptr;
}

bool dismissTop(UIWindow& window) {
    if (closeMenuOrAlert(window)) {
        return true;
    }
    std::shared_ptr<UIViewController> top = topPresented(window);
    if (top == nullptr) {
        return false;
    }
    top->dismissViewControllerAnimated(true, nullptr);
    return true;
}

bool escape(UIWindow& window) {
    return closeMenuOrAlert(window) || goBack(window) || dismissTop(window);
}

}  // namespace kelvane
