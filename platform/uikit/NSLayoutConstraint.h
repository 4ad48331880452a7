#pragma once

// A layout constraint: one edge of a view equals an edge of another view. Active constraints are
// resolved by the layout pass of the constrained view's superview; they size and place a view
// only once its autoresizing-mask translation is turned off.

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvane::inline platform {

class UIView;

enum NSLayoutAttribute : int64_t {
    NSLayoutAttributeTop = 3,
    NSLayoutAttributeBottom = 4,
    NSLayoutAttributeLeading = 5,
    NSLayoutAttributeTrailing = 6,
};

class NSLayoutConstraint {
  public:
    // Activates every constraint of the list; a constraint already active stays so once.
    static void activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list);

    NSLayoutConstraint(std::weak_ptr<UIView> firstItem, NSLayoutAttribute firstAttribute,
                       std::weak_ptr<UIView> secondItem, NSLayoutAttribute secondAttribute);

    // The views are held weakly: a constraint never keeps a view alive.
    std::shared_ptr<UIView> firstItem() const { return firstItem_.lock(); }
    NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
    std::shared_ptr<UIView> secondItem() const { return secondItem_.lock(); }
    NSLayoutAttribute secondAttribute() const { return secondAttribute_; }

    bool isActive() const { return active_; }

  private:
    std::weak_ptr<UIView> firstItem_;
    NSLayoutAttribute firstAttribute_;
    std::weak_ptr<UIView> secondItem_;
    NSLayoutAttribute secondAttribute_;
    bool active_ = false;
};

}  // namespace kelvane::inline platform
