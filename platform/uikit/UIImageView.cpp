#include "platform/uikit/UIImageView.h"

#include <utility>

namespace kelvane::inline platform {

// The base class is initialised before image_, so the test sees the pointer before it is moved
// from.
UIImageView::UIImageView(MadeByMake key, std::shared_ptr<UIImage> image)
    : UIView(key, image ? CGRectMake(0, 0, kSymbolSize, kSymbolSize) : CGRectZero),
      image_(std::move(image)) {}

std::shared_ptr<UIImageView> UIImageView::make(std::shared_ptr<UIImage> image) {
    return std::make_shared<UIImageView>(MadeByMake(), std::move(image));
}

ScreenNode UIImageView::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UIImageView";
    if (image_) {
        node.image = image_->name();
    }
    if (tintColor_) {
        node.tint = tintColor_->description();
    }
    return node;
}

}  // namespace kelvane::inline platform
