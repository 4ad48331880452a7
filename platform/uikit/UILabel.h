#pragma once

// A view that shows one line of text.

#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

class UILabel : public UIView {
  public:
    explicit UILabel(MadeByMake key, CGRect frame = CGRectZero);
    static std::shared_ptr<UILabel> make(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    // Resizes the label to fit its text, keeping its origin.
    void sizeToFit();

    ScreenNode describe() const override;

  private:
    std::string text_;
};

}  // namespace kelvane::inline platform
