#include "platform/uikit/UIAction.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kelvane::inline platform {

// With a null class, method lookup has no chain to walk, so a message sent to an action stops the
// process in objc_msgSend.
UIAction::UIAction(MadeByMake, std::string title, std::shared_ptr<UIImage> image,
                   std::string identifier, UIActionHandler handler)
    : NSObject(nullptr),
      title_(std::move(title)),
      image_(std::move(image)),
      identifier_(std::move(identifier)),
      handler_(std::move(handler)) {}

std::shared_ptr<UIAction> UIAction::actionWithTitle(std::string title,
                                                    std::shared_ptr<UIImage> image,
                                                    std::string identifier,
                                                    UIActionHandler handler) {
    return std::make_shared<UIAction>(MadeByMake(), std::move(title), std::move(image),
                                      std::move(identifier), std::move(handler));
}

void UIAction::setValue(const NSNumber& value, const std::string& key) {
    if (key != "state") {
        std::fprintf(stderr,
                     "UIAction: this class is not key value coding-compliant for the key %s\n",
                     key.c_str());
        std::abort();
    }
    // The number is stored without a range check; describe marks the item for 1 alone, so 0 and 2
    // both show no mark.
    state_ = static_cast<UIMenuElementState>(value.integerValue());
}

ScreenNode UIAction::describe() const {
    ScreenNode node;
    node.kind = "UIAction";
    node.text = title_;
    // A const action yields a pointer to const, hence the cast. The link is empty when no
    // shared_ptr owns the action.
    node.object = std::const_pointer_cast<NSObject>(weak_from_this().lock());
    if (image_) {
        node.image = image_->name();
    }
    if (state_ == UIMenuElementStateOn) {
        node.states.push_back("on");
    }
    return node;
}

}  // namespace kelvane::inline platform
