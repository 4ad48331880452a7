#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kelvane::inline platform {

// Out-of-range opacities are pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
UIColor::UIColor(std::string name, CGFloat alpha)
    : name_(std::move(name)), alpha_(std::clamp(alpha, 0.0, 1.0)) {}

std::shared_ptr<UIColor> UIColor::redColor() {
    return std::make_shared<UIColor>("red", 1.0);
}

std::shared_ptr<UIColor> UIColor::blackColor() {
    return std::make_shared<UIColor>("black", 1.0);
}

std::shared_ptr<UIColor> UIColor::labelColor() {
    return std::make_shared<UIColor>("label", 1.0);
}

std::shared_ptr<UIColor> UIColor::systemBackgroundColor() {
    return std::make_shared<UIColor>("systemBackground", 1.0);
}

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return std::make_shared<UIColor>(name_, alpha);
}

std::string UIColor::description() const {
    // Clamping stores exactly 1.0 for anything above it, so the exact comparison is enough.
    if (alpha_ == 1.0) {
        return name_;
    }
    char opacity[32];
    std::snprintf(opacity, sizeof opacity, "%g", alpha_);
    return name_ + " alpha " + opacity;
}

}  // namespace kelvane::inline platform
