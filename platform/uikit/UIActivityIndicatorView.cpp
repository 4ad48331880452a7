#include "platform/uikit/UIActivityIndicatorView.h"

namespace kelvane::inline platform {

namespace {

CGFloat sideFor(UIActivityIndicatorViewStyle style) {
    return style == UIActivityIndicatorViewStyleLarge ? 37 : 20;
}

}  // namespace

// The base is built before style_ is set, so the frame must come from the parameter: 37 by 37 for
// large, 20 by 20 otherwise.
UIActivityIndicatorView::UIActivityIndicatorView(MadeByMake key, UIActivityIndicatorViewStyle style)
    : UIView(key, CGRectMake(0, 0, sideFor(style), sideFor(style))), style_(style) {}

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::make(
    UIActivityIndicatorViewStyle style) {
    return std::make_shared<UIActivityIndicatorView>(MadeByMake(), style);
}

ScreenNode UIActivityIndicatorView::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UIActivityIndicatorView";
    if (animating_) {
        node.states.push_back("animating");
    }
    if (style_ == UIActivityIndicatorViewStyleLarge) {
        node.states.push_back("large");
    }
    return node;
}

}  // namespace kelvane::inline platform
