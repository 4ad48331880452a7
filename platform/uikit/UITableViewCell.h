#pragma once

// A row of a table: a text, a subtitle, an image at the leading edge and an accessory at the
// trailing edge (a view of its own, or a standard accessory such as the disclosure indicator).
// The labels and the image view are made, and added to the cell, the first time they are asked
// for.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

enum UITableViewCellStyle : int64_t {
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellAccessoryType : int64_t {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
};

class UITableViewCell : public UIView {
  public:
    UITableViewCell(MadeByMake key, UITableViewCellStyle style, std::string reuseIdentifier);
    // initWithStyle:reuseIdentifier:; an empty identifier means the cell is never reused.
    static std::shared_ptr<UITableViewCell> make(UITableViewCellStyle style,
                                                 std::string reuseIdentifier);

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    // A view shown at the trailing edge; while there is one, it shows instead of the accessory
    // type.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type) { accessoryType_ = type; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool animated);

    // Places the image, the labels and the accessory within the cell.
    void layoutSubviews() override;
    // The text, subtitle, image name and tint of its labels and image, the states "selected" and
    // "disclosure" (an accessory type shown), and the accessory view as its only child.
    ScreenNode describe() const override;

  private:
    std::shared_ptr<UILabel> makeLabel();

    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    bool selected_ = false;
};

}  // namespace kelvane::inline platform
