#include "platform/uikit/UIFont.h"

namespace kelvane::inline platform {

UIFont::UIFont(CGFloat pointSize, UIFontWeight weight, bool monospaced)
    : pointSize_(pointSize), weight_(weight), monospaced_(monospaced) {}

std::shared_ptr<UIFont> UIFont::monospacedSystemFontOfSize(CGFloat fontSize, UIFontWeight weight) {
    return std::make_shared<UIFont>(fontSize, weight, true);
}

}  // namespace kelvane::inline platform
