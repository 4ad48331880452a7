#include "platform/uikit/UILabel.h"

#include "platform/uikit/TextMetrics.h"

namespace kelvane::inline platform {

UILabel::UILabel(MadeByMake key, CGRect frame) : UIView(key, frame) {}

std::shared_ptr<UILabel> UILabel::make(CGRect frame) {
    return std::make_shared<UILabel>(MadeByMake(), frame);
}

void UILabel::sizeToFit() {
    CGRect rect = frame();
    rect.size = {textWidth(text_), kLineHeight};
    setFrame(rect);
}

ScreenNode UILabel::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UILabel";
    node.text = text_;
    return node;
}

}  // namespace kelvane::inline platform
