#include "platform/uikit/UITableViewCell.h"

#include <algorithm>
#include <utility>

#include "platform/uikit/TextMetrics.h"

namespace kelvane::inline platform {

namespace {

constexpr CGFloat kMargin = 16;
constexpr CGFloat kSpacing = 12;
// Room kept free for a standard accessory; no view is made for it here.
constexpr CGFloat kDisclosureWidth = 12;

}  // namespace

UITableViewCell::UITableViewCell(MadeByMake key, UITableViewCellStyle style,
                                 std::string reuseIdentifier)
    : UIView(key), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

std::shared_ptr<UITableViewCell> UITableViewCell::make(UITableViewCellStyle style,
                                                       std::string reuseIdentifier) {
    return std::make_shared<UITableViewCell>(MadeByMake(), style, std::move(reuseIdentifier));
}

std::shared_ptr<UILabel> UITableViewCell::makeLabel() {
    auto label = UILabel::make();
    addSubview(label);
    return label;
}

std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (textLabel_ == nullptr) {
        textLabel_ = makeLabel();
    }
    return textLabel_;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    if (detailTextLabel_ == nullptr) {
        detailTextLabel_ = makeLabel();
    }
    return detailTextLabel_;
}

std::shared_ptr<UIImageView> UITableViewCell::imageView() {
    if (imageView_ == nullptr) {
        imageView_ = UIImageView::make();
        addSubview(imageView_);
    }
    return imageView_;
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // The old accessory may since have been added to another view, and must then stay there.
    if (accessoryView_ != nullptr && accessoryView_->superview().get() == this) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    if (accessoryView_ != nullptr) {
        addSubview(accessoryView_);
    }
}

void UITableViewCell::setSelected(bool selected, bool /*animated*/) {
    selected_ = selected;
}

void UITableViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    CGFloat leading = kMargin;
    // An image view without an image takes no room, so the text starts at kMargin.
    if (imageView_ != nullptr && imageView_->image() != nullptr) {
        const CGFloat side = UIImageView::kSymbolSize;
        imageView_->setFrame(CGRectMake(leading, (size.height - side) / 2, side, side));
        leading += side + kSpacing;
    }
    CGFloat trailing = size.width - kMargin;
    if (accessoryView_ != nullptr) {
        // The accessory keeps the size it came with, so that size must be set before layout; only
        // its origin is computed.
        const CGSize accessory = accessoryView_->frame().size;
        accessoryView_->setFrame(CGRectMake(trailing - accessory.width,
                                            (size.height - accessory.height) / 2, accessory.width,
                                            accessory.height));
        trailing -= accessory.width + kSpacing;
    } else if (accessoryType_ != UITableViewCellAccessoryNone) {
        trailing -= kDisclosureWidth + kSpacing;
    }
    // In a cell 358 wide with no image and a disclosure indicator, leading is 16 and trailing is
    // 358 - 16 - 24 = 318, so the labels get 302. A cell too narrow for its parts gives them 0.
    const CGFloat width = std::max(0.0, trailing - leading);
    const bool hasDetail = detailTextLabel_ != nullptr && !detailTextLabel_->text().empty();
    // A text alone is centred as one line, a text with a subtitle as a block of two. An empty
    // subtitle counts as none and gets height 0.
    const CGFloat top = (size.height - (hasDetail ? 2 : 1) * kLineHeight) / 2;
    if (textLabel_ != nullptr) {
        textLabel_->setFrame(CGRectMake(leading, top, width, kLineHeight));
    }
    if (detailTextLabel_ != nullptr) {
        detailTextLabel_->setFrame(
            CGRectMake(leading, top + kLineHeight, width, hasDetail ? kLineHeight : 0));
    }
}

ScreenNode UITableViewCell::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UITableViewCell";
    node.children.clear();
    // Reads the members because textLabel() and its like would create the missing parts.
    if (textLabel_) {
        node.text = textLabel_->text();
    }
    if (detailTextLabel_) {
        node.detail = detailTextLabel_->text();
    }
    if (imageView_) {
        const ScreenNode image = imageView_->describe();
        node.image = image.image;
        node.tint = image.tint;
    }
    if (selected_) {
        node.states.push_back("selected");
    }
    if (accessoryView_) {
        node.children.push_back(accessoryView_->describe());
    } else if (accessoryType_ == UITableViewCellAccessoryDisclosureIndicator) {
        node.states.push_back("disclosure");
    }
    return node;
}

}  // namespace kelvane::inline platform
