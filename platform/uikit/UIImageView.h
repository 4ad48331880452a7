#pragma once

// A view that shows an image, tinted with its tint colour.

#include <memory>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

class UIImageView : public UIView {
  public:
    explicit UIImageView(MadeByMake key, std::shared_ptr<UIImage> image = nullptr);
    // initWithImage:, sized to a symbol image's size when there is an image.
    static std::shared_ptr<UIImageView> make(std::shared_ptr<UIImage> image = nullptr);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }

    const std::shared_ptr<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }

    ScreenNode describe() const override;

    // The side of a symbol image, in points.
    static constexpr CGFloat kSymbolSize = 24;

  private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIColor> tintColor_;
};

}  // namespace kelvane::inline platform
