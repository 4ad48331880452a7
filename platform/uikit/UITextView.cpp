#include "platform/uikit/UITextView.h"

namespace kelvane::inline platform {

UITextView::UITextView(MadeByMake key, CGRect frame) : UIView(key, frame) {}

std::shared_ptr<UITextView> UITextView::make(CGRect frame) {
    return std::make_shared<UITextView>(MadeByMake(), frame);
}

ScreenNode UITextView::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UITextView";
    node.body = text_;
    if (textColor_) {
        node.tint = textColor_->description();
    }
    if (editable_) {
        node.states.push_back("editable");
    }
    if (selectable_) {
        node.states.push_back("selectable");
    }
    if (scrollEnabled_) {
        node.states.push_back("scrollEnabled");
    }
    if (font_ && font_->isMonospaced()) {
        node.states.push_back("monospaced");
    }
    return node;
}

}  // namespace kelvane::inline platform
