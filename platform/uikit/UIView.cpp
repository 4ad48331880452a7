#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

namespace {

CGFloat edgeOf(const CGRect& rect, NSLayoutAttribute attribute) {
    switch (attribute) {
        case NSLayoutAttributeTop:
            return rect.origin.y;
        case NSLayoutAttributeBottom:
            return rect.origin.y + rect.size.height;
        case NSLayoutAttributeLeading:
            return rect.origin.x;
        case NSLayoutAttributeTrailing:
            return rect.origin.x + rect.size.width;
    }
    return 0;
}

bool isHorizontal(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttributeLeading || attribute == NSLayoutAttributeTrailing;
}

// Places one axis of a frame from its constrained edges; an unconstrained edge keeps the origin
// or the length it had.
void resolveAxis(std::optional<CGFloat> low, std::optional<CGFloat> high, CGFloat& origin,
                 CGFloat& length) {
    // With edges 10 and 50 the origin is 10 and the length 40; crossed edges such as 50 and 10
    // give length 0. With only a high edge of 100 and a length of 30, the origin becomes 70.
    if (low && high) {
        origin = *low;
        length = std::max(0.0, *high - *low);
    } else if (low) {
        origin = *low;
    } else if (high) {
        origin = *high - length;
    }
}

// Gives the view itself when it has no superview. The result is a plain reference, so the tree
// must be held elsewhere while it is used.
const UIView& rootOf(const UIView& view) {
    const UIView* root = &view;
    while (std::shared_ptr<UIView> parent = root->superview()) {
        root = parent.get();
    }
    return *root;
}

}  // namespace

UIView::UIView(MadeByMake, CGRect frame) : UIView(frame, nullptr) {}

UIView::UIView(CGRect frame, Class cls) : NSObject(cls), frame_(frame) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

UIView::~UIView() {
    // The last reference to a view must therefore be dropped on the main queue.
    dispatch_assert_queue_debug(dispatch_get_main_queue());
}

std::shared_ptr<UIView> UIView::make(CGRect frame) {
    return std::make_shared<UIView>(MadeByMake(), frame);
}

void UIView::setCenter(CGPoint center) {
    frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

// The cast gives nullptr when the topmost view is not a window, which is how a view outside any
// window is told apart.
std::shared_ptr<UIWindow> UIView::window() const {
    return std::dynamic_pointer_cast<UIWindow>(
        std::const_pointer_cast<NSObject>(rootOf(*this).weak_from_this().lock()));
}

bool UIView::canAdopt(const UIView& view) const {
    // A view counts as its own descendant here, so this covers both cases. Such a cycle would
    // leave the walks up to the root without an end.
    if (isDescendantOfView(view)) {
        std::fprintf(stderr, "UIView: cannot add a view to itself or to one of its subviews\n");
        return false;
    }
    return true;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    // insertSubview limits the index to the number of subviews, so this one means the end, in
    // front of the others.
    insertSubview(view, std::numeric_limits<std::size_t>::max());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t atIndex) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    if (view == nullptr || !canAdopt(*view)) {
        return;
    }
    // Comes before the insertion so that a view has one superview at most. Within the same
    // superview the index counts after the removal: moving A to 2 in A, B, C gives B, C, A.
    view->removeFromSuperview();
    view->superview_ = sharedSelf(*this);
    subviews_.insert(
        subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(atIndex, subviews_.size())), view);
}

void UIView::removeFromSuperview() {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    std::shared_ptr<UIView> parent = superview_.lock();
    if (parent == nullptr) {
        return;
    }
    // The superview may hold the last reference to this view.
    std::shared_ptr<UIView> keepAlive = sharedSelf(*this);
    std::erase(parent->subviews_, keepAlive);
    superview_.reset();
}

std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
    if (tag_ == tag) {
        return sharedSelf(*this);
    }
    for (const auto& subview : subviews_) {
        if (std::shared_ptr<UIView> found = subview->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView& view) const {
    for (const UIView* current = this; current != nullptr;
         current = current->superview_.lock().get()) {
        if (current == &view) {
            return true;
        }
    }
    return false;
}

NSLayoutYAxisAnchor UIView::topAnchor() {
    return {sharedSelf(*this), NSLayoutAttributeTop};
}

NSLayoutXAxisAnchor UIView::leadingAnchor() {
    return {sharedSelf(*this), NSLayoutAttributeLeading};
}

NSLayoutXAxisAnchor UIView::trailingAnchor() {
    return {sharedSelf(*this), NSLayoutAttributeTrailing};
}

NSLayoutYAxisAnchor UIView::bottomAnchor() {
    return {sharedSelf(*this), NSLayoutAttributeBottom};
}

// There is no check for whether layout is needed: each call lays out the whole subtree. The
// controller goes first so it can set frames that the view's own layout and its subviews then
// build on.
void UIView::layoutIfNeeded() {
    if (std::shared_ptr<UIViewController> controller = viewController_.lock()) {
        controller->viewWillLayoutSubviews();
    }
    layoutSubviews();
    // A subview's layout may change this view's subviews; walk a snapshot.
    const std::vector<std::shared_ptr<UIView>> snapshot = subviews_;
    for (const auto& subview : snapshot) {
        subview->layoutIfNeeded();
    }
}

// The superview applies its subviews' constraints, in subview order, so a view can build on the
// frame an earlier sibling has just been given. Overrides call this first and then set the frames
// they manage themselves.
void UIView::layoutSubviews() {
    for (const auto& subview : subviews_) {
        if (!subview->translatesAutoresizing_) {
            subview->applyConstraints();
        }
    }
}

void UIView::applyConstraints() {
    std::shared_ptr<UIView> parent = superview_.lock();
    if (parent == nullptr) {
        return;
    }
    const UIView& root = rootOf(*this);
    const CGPoint parentOrigin = parent->frameInWindow().origin;
    std::optional<CGFloat> top, bottom, leading, trailing;
    for (const auto& constraint : constraints_) {
        std::shared_ptr<UIView> other = constraint->secondItem();
        // A constraint to a view outside this tree relates nothing that is shown together.
        if (other == nullptr || &rootOf(*other) != &root) {
            continue;
        }
        const NSLayoutAttribute attribute = constraint->secondAttribute();
        // Both views are compared in window coordinates, then the value is made relative to the
        // superview, as frame_ is. With the superview at x 20 and the other edge at 120, the value
        // is 100. When two constraints set the same edge, the later one wins.
        const CGFloat value = edgeOf(other->frameInWindow(), attribute) -
                              (isHorizontal(attribute) ? parentOrigin.x : parentOrigin.y);
        switch (constraint->firstAttribute()) {
            case NSLayoutAttributeTop:
                top = value;
                break;
            case NSLayoutAttributeBottom:
                bottom = value;
                break;
            case NSLayoutAttributeLeading:
                leading = value;
                break;
            case NSLayoutAttributeTrailing:
                trailing = value;
                break;
        }
    }
    resolveAxis(leading, trailing, frame_.origin.x, frame_.size.width);
    resolveAxis(top, bottom, frame_.origin.y, frame_.size.height);
}

CGRect UIView::frameInWindow() const {
    // A root's own origin is left out, here and in the sums for the views below it. A view at (5,
    // 5) in a parent at (10, 20), itself in a root at (0, 50), gives (15, 25).
    if (superview_.expired()) {
        return bounds();
    }
    CGRect rect = frame_;
    for (std::shared_ptr<UIView> parent = superview_.lock();
         parent && !parent->superview_.expired(); parent = parent->superview_.lock()) {
        rect.origin.x += parent->frame_.origin.x;
        rect.origin.y += parent->frame_.origin.y;
    }
    return rect;
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint pointInWindow) {
    // Subviews are tried only inside this view's frame, so a part of a subview that sticks out is
    // not hit.
    if (!CGRectContainsPoint(frameInWindow(), pointInWindow)) {
        return nullptr;
    }
    // Later subviews lie in front, so they are asked first.
    for (auto subview = subviews_.rbegin(); subview != subviews_.rend(); ++subview) {
        if (std::shared_ptr<UIView> hit = (*subview)->hitTest(pointInWindow)) {
            return hit;
        }
    }
    return sharedSelf(*this);
}

ScreenNode UIView::describe() const {
    ScreenNode node;
    node.kind = "UIView";
    node.tag = tag_;
    if (backgroundColor_) {
        node.background = backgroundColor_->description();
    }
    node.frame = frameInWindow();
    node.object = std::const_pointer_cast<NSObject>(weak_from_this().lock());
    for (const auto& subview : subviews_) {
        node.children.push_back(subview->describe());
    }
    return node;
}

}  // namespace kelvane::inline platform
