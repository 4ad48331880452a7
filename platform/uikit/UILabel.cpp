#include "platform/uikit/UILabel.h"

#include "platform/uikit/TextMetrics.h"

UILabel::UILabel(CGRect frame) : UIView(frame) {}

std::shared_ptr<UILabel> UILabel::make(CGRect frame) {
    return std::make_shared<UILabel>(frame);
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
