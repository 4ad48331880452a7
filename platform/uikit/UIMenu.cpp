#include "platform/uikit/UIMenu.h"

#include <utility>

namespace kelvane::inline platform {

UIMenu::UIMenu(MadeByMake, std::string title, std::vector<std::shared_ptr<UIAction>> children)
    : NSObject(nullptr), title_(std::move(title)), children_(std::move(children)) {
    // Dropping null items here lets describe() dereference each child without a check.
    std::erase(children_, nullptr);
}

std::shared_ptr<UIMenu> UIMenu::menuWithTitle(std::string title,
                                              std::vector<std::shared_ptr<UIAction>> children) {
    return std::make_shared<UIMenu>(MadeByMake(), std::move(title), std::move(children));
}

ScreenNode UIMenu::describe() const {
    ScreenNode node;
    node.kind = "UIMenu";
    node.text = title_;
    // In a const method the weak pointer yields a const object, so the const is cast away for the
    // node.
    node.object = std::const_pointer_cast<NSObject>(weak_from_this().lock());
    for (const auto& item : children_) {
        node.children.push_back(item->describe());
    }
    return node;
}

}  // namespace kelvane::inline platform
