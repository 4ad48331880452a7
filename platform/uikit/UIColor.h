#pragma once

// A colour: one of the named system colours, with an opacity. Immutable.

#include <memory>
#include <string>

#include "platform/uikit/CGGeometry.h"

namespace kelvane::inline platform {

class UIColor {
  public:
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> labelColor();
    static std::shared_ptr<UIColor> systemBackgroundColor();

    // The same colour with the opacity `alpha`, from 0 (clear) to 1 (opaque).
    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

    // The colour's name without "Color", e.g. "black" or "systemBackground".
    const std::string& name() const { return name_; }
    CGFloat alpha() const { return alpha_; }
    // The name, followed by the opacity when it is not 1: "black alpha 0.6".
    std::string description() const;

    bool operator==(const UIColor&) const = default;

    UIColor(std::string name, CGFloat alpha);

  private:
    std::string name_;
    CGFloat alpha_;
};

}  // namespace kelvane::inline platform
