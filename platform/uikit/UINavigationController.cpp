#include "platform/uikit/UINavigationController.h"

#include <cstdio>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/SharedSelf.h"

namespace kelvane::inline platform {

std::shared_ptr<UINavigationController> UINavigationController::make(
    std::shared_ptr<UIViewController> rootViewController) {
    // The first push happens after construction because it needs a shared pointer to this
    // controller for the parent link. A null root leaves the stack empty.
    auto navigation = std::make_shared<UINavigationController>(MadeByMake());
    navigation->pushViewController(std::move(rootViewController), false);
    return navigation;
}

void UINavigationController::loadView() {
    setView(UIView::make());
    // The container must be set first, since showTop() returns early while no view is loaded.
    showTop();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return viewControllers_.empty() ? nullptr : viewControllers_.back();
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> viewController,
                                                bool /*animated*/) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    if (viewController == nullptr) {
        return;
    }
    // Refusing these cases leaves the stack and the current view untouched.
    if (viewController->isShown() || viewController.get() == this) {
        std::fprintf(stderr, "Pushing a view controller that is already shown is not supported\n");
        return;
    }
    // The covered controller stays on the stack with its view, ready to be added again by a pop.
    if (std::shared_ptr<UIViewController> previous = topViewController();
        previous && previous->isViewLoaded()) {
        previous->view()->removeFromSuperview();
    }
    viewController->parent_ = sharedSelf(*this);
    viewControllers_.push_back(std::move(viewController));
    showTop();
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(
    bool /*animated*/) {
    // The root cannot be popped: with one controller the stack stays as it is and the result is
    // null.
    if (viewControllers_.size() < 2) {
        return nullptr;
    }
    // Taking the pointer out before pop_back() keeps the controller alive for the cleanup below
    // and for the caller.
    std::shared_ptr<UIViewController> popped = std::move(viewControllers_.back());
    viewControllers_.pop_back();
    if (popped->isViewLoaded()) {
        popped->view()->removeFromSuperview();
    }
    popped->parent_.reset();
    showTop();
    return popped;
}

void UINavigationController::showTop() {
    std::shared_ptr<UIViewController> top = topViewController();
    if (!isViewLoaded() || top == nullptr) {
        return;
    }
    std::shared_ptr<UIView> container = view();
    container->addSubview(top->view());
    container->layoutIfNeeded();
}

void UINavigationController::viewWillLayoutSubviews() {
    if (std::shared_ptr<UIViewController> top = topViewController()) {
        // The child's frame is in the container's coordinates, so it takes the container's bounds
        // rather than its frame.
        top->view()->setFrame(view()->bounds());
    }
}

ScreenNode UINavigationController::describe() {
    ScreenNode node;
    node.kind = "UINavigationController";
    node.object = weak_from_this();
    node.frame = view()->frameInWindow();
    std::shared_ptr<UIViewController> top = topViewController();
    if (top == nullptr) {
        return node;
    }
    node.text = top->title();
    // With A, B and C pushed in that order, the text is C's title and the detail is B's, the one a
    // pop would return to. A lone root has neither detail nor "back".
    if (viewControllers_.size() >= 2) {
        node.detail = viewControllers_[viewControllers_.size() - 2]->title();
        node.states.push_back("back");
    }
    node.children.push_back(top->view()->describe());
    return node;
}

}  // namespace kelvane::inline platform
