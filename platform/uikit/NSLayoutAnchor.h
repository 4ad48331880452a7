#pragma once

// An edge of a view, from which constraints are made. Anchors of one axis only combine with
// anchors of the same axis: a top anchor can equal a bottom anchor, never a leading one.

#include <memory>
#include <utility>

#include "platform/uikit/NSLayoutConstraint.h"

namespace kelvane::inline platform {

struct NSLayoutXAxis {};
struct NSLayoutYAxis {};

template <typename Axis>
class NSLayoutAnchor {
  public:
    NSLayoutAnchor(std::weak_ptr<UIView> view, NSLayoutAttribute attribute)
        : view_(std::move(view)), attribute_(attribute) {}

    // A new, inactive constraint making this edge equal to `anchor`.
    std::shared_ptr<NSLayoutConstraint> constraintEqualToAnchor(
        const NSLayoutAnchor& anchor) const {
        return std::make_shared<NSLayoutConstraint>(view_, attribute_, anchor.view_,
                                                    anchor.attribute_);
    }

  private:
    std::weak_ptr<UIView> view_;
    NSLayoutAttribute attribute_;
};

using NSLayoutXAxisAnchor = NSLayoutAnchor<NSLayoutXAxis>;
using NSLayoutYAxisAnchor = NSLayoutAnchor<NSLayoutYAxis>;

}  // namespace kelvane::inline platform
