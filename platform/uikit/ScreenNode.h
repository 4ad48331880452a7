#pragma once

// What one element on screen shows, as a stand-in host draws it and tests read it: a view, a
// controller, a menu or an alert, with the elements inside it in front-to-back drawing order
// (later children lie above earlier ones). Frames are in window coordinates.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/uikit/CGGeometry.h"

namespace kelvane::inline platform {

struct ScreenNode {
    // The class that shows it, e.g. "UITableViewCell", "UIButton", "UINavigationController".
    std::string kind;
    // The main text: a label's or cell's text, a button's title, a controller's title.
    std::string text;
    // The secondary text: a cell's subtitle, an alert's message, a navigation back title.
    std::string detail;
    // A text view's text. It may be a whole log file, so the description shares it with the view
    // instead of holding a copy; null for every other kind.
    std::shared_ptr<const std::string> body;
    // The name of the symbol image shown, if any.
    std::string image;
    // The foreground colour: an image's tint or a text's colour, by colour name.
    std::string tint;
    std::string background;
    // Flags such as "animating", "selected", "on", "disclosure", "destructive", "editable".
    std::vector<std::string> states;
    int64_t tag = 0;
    CGRect frame;
    std::vector<ScreenNode> children;
    // The object shown, so that a host can act on what it found.
    std::weak_ptr<NSObject> object;

    bool hasState(std::string_view state) const;

    // The first node, this one or any below it depth-first, whose text is `text`; nullptr if none.
    const ScreenNode* findText(std::string_view text) const;
    // The first node, this one or any below it depth-first, of that kind; nullptr if none.
    const ScreenNode* findKind(std::string_view kind) const;
};

}  // namespace kelvane::inline platform
