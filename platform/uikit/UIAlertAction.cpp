#include "platform/uikit/UIAlertAction.h"

#include <utility>

namespace kelvane::inline platform {

UIAlertAction::UIAlertAction(MadeByMake, std::string title, UIAlertActionStyle style,
                             UIAlertActionHandler handler)
    : NSObject(nullptr), title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title,
                                                              UIAlertActionStyle style,
                                                              UIAlertActionHandler handler) {
    return std::make_shared<UIAlertAction>(MadeByMake(), std::move(title), style,
                                           std::move(handler));
}

ScreenNode UIAlertAction::describe() const {
    ScreenNode node;
    node.kind = "UIAlertAction";
    node.text = title_;
    // Held weakly by the node, so a description does not keep the button alive.
    node.object = std::const_pointer_cast<NSObject>(weak_from_this().lock());
    // The two styles exclude each other, so at most one state is added; any other value, such as
    // 0, adds none.
    if (style_ == UIAlertActionStyleCancel) {
        node.states.push_back("cancel");
    } else if (style_ == UIAlertActionStyleDestructive) {
        node.states.push_back("destructive");
    }
    return node;
}

}  // namespace kelvane::inline platform
