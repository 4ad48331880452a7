#include "platform/uikit/UIAlertController.h"

#include <algorithm>
#include <utility>

#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

UIAlertController::UIAlertController(MadeByMake key, std::string title, std::string message,
                                     UIAlertControllerStyle preferredStyle)
    : UIViewController(key), message_(std::move(message)), preferredStyle_(preferredStyle) {
    setTitle(std::move(title));
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(
    std::string title, std::string message, UIAlertControllerStyle preferredStyle) {
    return std::make_shared<UIAlertController>(MadeByMake(), std::move(title), std::move(message),
                                               preferredStyle);
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
    if (action != nullptr) {
        actions_.push_back(std::move(action));
    }
}

bool UIAlertController::tapAction(std::shared_ptr<UIAlertAction> action) {
    // The search compares pointers, so an equal-looking action from another alert is refused. Null
    // never matches, because addAction() drops it, and the handler code below can therefore
    // dereference the action.
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end() ||
        presentingViewController() == nullptr || !isViewLoaded()) {
        return false;
    }
    std::shared_ptr<UIWindow> shownIn = view()->window();
    if (shownIn == nullptr || !shownIn->tapReaches(*view())) {
        return false;
    }
    // Dismissal may release the last other reference to this alert.
    std::shared_ptr<UIAlertController> keepAlive = sharedSelf(*this);
    // The closure holds its own reference to the action, so the handler can still run if the alert
    // is gone by then.
    dismissViewControllerAnimated(true, [action] {
        if (action->handler()) {
            action->handler()(action);
        }
    });
    return true;
}

ScreenNode UIAlertController::describe() {
    ScreenNode node;
    node.kind = "UIAlertController";
    node.text = title();
    node.detail = message_;
    node.object = weak_from_this();
    node.frame = view()->frameInWindow();
    for (const auto& action : actions_) {
        node.children.push_back(action->describe());
    }
    return node;
}

}  // namespace kelvane::inline platform
