#pragma once

// A font: the system font of a design, a size in points and a weight. Immutable.

#include <memory>

#include "platform/uikit/CGGeometry.h"

namespace kelvane::inline platform {

using UIFontWeight = CGFloat;
inline constexpr UIFontWeight UIFontWeightRegular = 0.0;

class UIFont {
  public:
    static std::shared_ptr<UIFont> monospacedSystemFontOfSize(CGFloat fontSize,
                                                              UIFontWeight weight);

    CGFloat pointSize() const { return pointSize_; }
    UIFontWeight weight() const { return weight_; }
    bool isMonospaced() const { return monospaced_; }

    UIFont(CGFloat pointSize, UIFontWeight weight, bool monospaced);

  private:
    CGFloat pointSize_;
    UIFontWeight weight_;
    bool monospaced_;
};

}  // namespace kelvane::inline platform
