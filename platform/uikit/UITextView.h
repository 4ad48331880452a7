#pragma once

// A view that shows a long, possibly multi-line text, which it can let the user scroll, select
// and edit.

#include <memory>
#include <string>

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

class UITextView : public UIView {
  public:
    explicit UITextView(MadeByMake key, CGRect frame = CGRectZero);
    static std::shared_ptr<UITextView> make(CGRect frame = CGRectZero);

    const std::string& text() const { return *text_; }
    // Takes the text over without copying it: a text view may show a whole log file.
    void setText(std::string text) { text_ = std::make_shared<const std::string>(std::move(text)); }

    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // nullptr stands for the system's default font.
    const std::shared_ptr<UIFont>& font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font) { font_ = std::move(font); }
    // nullptr stands for the system's default text colour.
    const std::shared_ptr<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }

    // The text as the node's body, shared with the view rather than copied; the text colour as
    // the tint; and the states "editable", "selectable", "scrollEnabled" and "monospaced" where
    // they hold.
    ScreenNode describe() const override;

  private:
    std::shared_ptr<const std::string> text_ = std::make_shared<const std::string>();
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
};

}  // namespace kelvane::inline platform
