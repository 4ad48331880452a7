#pragma once

// A spinner that shows that work is going on.

#include <cstdint>
#include <memory>

#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

enum UIActivityIndicatorViewStyle : int64_t {
    UIActivityIndicatorViewStyleMedium = 100,
    UIActivityIndicatorViewStyleLarge = 101,
};

class UIActivityIndicatorView : public UIView {
  public:
    // initWithActivityIndicatorStyle:, sized for the style.
    UIActivityIndicatorView(MadeByMake key, UIActivityIndicatorViewStyle style);
    static std::shared_ptr<UIActivityIndicatorView> make(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }

    void startAnimating() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // States "animating" while it turns, and "large" for the large style.
    ScreenNode describe() const override;

  private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
};

}  // namespace kelvane::inline platform
