#include "platform/uikit/NSLayoutConstraint.h"

#include <utility>

#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

NSLayoutConstraint::NSLayoutConstraint(std::weak_ptr<UIView> firstItem,
                                       NSLayoutAttribute firstAttribute,
                                       std::weak_ptr<UIView> secondItem,
                                       NSLayoutAttribute secondAttribute)
    : firstItem_(std::move(firstItem)),
      firstAttribute_(firstAttribute),
      secondItem_(std::move(secondItem)),
      secondAttribute_(secondAttribute) {}

void NSLayoutConstraint::activateConstraints(
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
    for (const auto& constraint : list) {
        std::shared_ptr<UIView> view = constraint->firstItem();
        // A constraint whose first view is gone stays inactive. The flag also covers duplicates:
        // one named twice in the list is appended once.
        if (constraint->active_ || view == nullptr) {
            continue;
        }
        constraint->active_ = true;
        view->constraints_.push_back(constraint);
    }
}

}  // namespace kelvane::inline platform
