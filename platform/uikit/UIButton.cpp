#include "platform/uikit/UIButton.h"

#include <utility>

#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

namespace {

constexpr CGFloat kTitlePadding = 8;

}  // namespace

UIButton::UIButton(MadeByMake key, UIButtonType buttonType)
    : UIView(key), buttonType_(buttonType) {}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType buttonType) {
    return std::make_shared<UIButton>(MadeByMake(), buttonType);
}

void UIButton::setTitle(std::string title, UIControlState state) {
    titles_[state] = std::move(title);
}

std::string UIButton::titleForState(UIControlState state) const {
    if (auto found = titles_.find(state); found != titles_.end()) {
        return found->second;
    }
    // A state without its own title borrows the normal one; an empty title set for a state still
    // counts as set.
    if (auto normal = titles_.find(UIControlStateNormal); normal != titles_.end()) {
        return normal->second;
    }
    return {};
}

void UIButton::sizeToFit() {
    CGRect rect = frame();
    // The padding applies on both sides of the width but once to the height: text 40 points wide
    // gives a button 56 wide.
    rect.size = {textWidth(titleForState(UIControlStateNormal)) + 2 * kTitlePadding,
                 kLineHeight + kTitlePadding};
    setFrame(rect);
}

bool UIButton::tap() {
    std::shared_ptr<UIWindow> shownIn = window();
    if (shownIn == nullptr || !shownIn->tapReaches(*this)) {
        return false;
    }
    // Without a menu to open, the tap still counts as having reached the button.
    if (showsMenuAsPrimaryAction_ && menu_ != nullptr) {
        shownIn->presentMenu(menu_);
    }
    return true;
}

ScreenNode UIButton::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UIButton";
    node.text = titleForState(UIControlStateNormal);
    if (showsMenuAsPrimaryAction_ && menu_ != nullptr) {
        node.states.push_back("menu");
    }
    return node;
}

}  // namespace kelvane::inline platform
