/*
 * Loads a controller's view on first use and keeps the links of a presentation: a strong one from
 * presenter to presented, a weak one back. Presenting, dismissing and the two presentation queries
 * first climb to the outermost container, so a contained controller's own links stay empty. A
 * presented view is added to the window itself, beside the presenter's view, so dismissal has to
 * take out each view of the chain separately.
 */
#include "platform/uikit/UIViewController.h"

#include <cstdio>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

UIViewController::UIViewController(MadeByMake) : NSObject(nullptr) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

// The last reference to a controller must be dropped on the main queue too.
UIViewController::~UIViewController() {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

std::shared_ptr<UIViewController> UIViewController::make() {
    return std::make_shared<UIViewController>(MadeByMake());
}

std::shared_ptr<UIView> UIViewController::view() {
    if (view_ == nullptr) {
        // loadView must have set view_ by the time it returns: a viewDidLoad that calls view()
        // would otherwise start loading again, without end.
        loadView();
        viewDidLoad();
    }
    return view_;
}

void UIViewController::loadView() {
    setView(UIView::make());
}

// `view` must not be null, as the back link is written through it.
void UIViewController::setView(std::shared_ptr<UIView> view) {
    view_ = std::move(view);
    view_->viewController_ = sharedSelf(*this);
}

const UIViewController& UIViewController::presentationContext() const {
    const UIViewController* context = this;
    while (std::shared_ptr<UIViewController> parent = context->parent_.lock()) {
        // `parent` is released after each turn, so the reference returned relies on the containers
        // being owned elsewhere.
        context = parent.get();
    }
    return *context;
}

UIViewController& UIViewController::presentationContext() {
    return const_cast<UIViewController&>(std::as_const(*this).presentationContext());
}

bool UIViewController::isShown() const {
    // The last test catches a window's root controller, which has neither presenter nor container.
    return !presenting_.expired() || !parent_.expired() ||
           (view_ != nullptr && view_->superview() != nullptr);
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> viewController,
                                             bool /*animated*/, std::function<void()> completion) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    if (viewController == nullptr) {
        return;
    }
    UIViewController& presenter = presentationContext();
    if (presenter.presented_ != nullptr) {
        std::fprintf(stderr,
                     "Attempt to present a view controller on a view controller that is already "
                     "presenting one\n");
        return;
    }
    if (viewController->isShown() || viewController.get() == &presenter) {
        std::fprintf(stderr, "Attempt to present a view controller that is already shown\n");
        return;
    }
    // Reads view_ directly, so a presenter whose view was never loaded is refused instead of
    // loading it now.
    std::shared_ptr<UIWindow> window = presenter.view_ ? presenter.view_->window() : nullptr;
    if (window == nullptr) {
        std::fprintf(stderr,
                     "Attempt to present a view controller on a view controller whose view is "
                     "not in a window\n");
        return;
    }
    // Both links are set before view() may load the view, so viewDidLoad can already ask for
    // presentingViewController().
    presenter.presented_ = viewController;
    viewController->presenting_ = sharedSelf(presenter);
    std::shared_ptr<UIView> view = viewController->view();
    view->setFrame(window->bounds());
    window->addSubview(view);
    view->layoutIfNeeded();
    if (completion) {
        completion();
    }
}

void UIViewController::dismissViewControllerAnimated(bool /*animated*/,
                                                     std::function<void()> completion) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    UIViewController& context = presentationContext();
    // With A presenting B and B presenting C, a call on B or on C removes C, and a call on A
    // removes both.
    std::shared_ptr<UIViewController> dismisser =
        context.presented_ ? sharedSelf(context) : context.presenting_.lock();
    if (dismisser == nullptr) {
        return;
    }
    // This may release the last reference to this controller, so the code after it uses no
    // members, only the by-value `completion`.
    dismisser->dismissPresented();
    if (completion) {
        completion();
    }
}

void UIViewController::dismissPresented() {
    std::shared_ptr<UIViewController> presented = std::exchange(presented_, nullptr);
    if (presented == nullptr) {
        return;
    }
    // The recursion empties the chain from the top down, while each local pointer keeps its
    // controller alive until its view is out of the window.
    presented->dismissPresented();
    presented->presenting_.reset();
    presented->view_->removeFromSuperview();
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return presentationContext().presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    return presentationContext().presenting_.lock();
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller never finds itself.
    for (std::shared_ptr<UIViewController> container = parent_.lock(); container != nullptr;
         container = container->parent_.lock()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(container)) {
            return navigation;
        }
    }
    return nullptr;
}

ScreenNode UIViewController::describe() {
    ScreenNode node;
    node.kind = "UIViewController";
    node.text = title_;
    node.object = weak_from_this();
    // Describing a controller loads its view if that has not happened yet.
    std::shared_ptr<UIView> shown = view();
    node.frame = shown->frameInWindow();
    node.children.push_back(shown->describe());
    return node;
}

}  // namespace kelvane::inline platform
