#pragma once

// One drawn picture of the screen: the app's window, the part of it the terminal shows, and what
// on it can be tapped or scrolled.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ScreenCanvas.h"

namespace kelvane {

// Something on screen that a tap reaches: a row, a button, a menu item, an alert action or the
// navigation bar's back button.
struct TapTarget {
    // What it shows, the main text first: a row's title and the texts of its labels, a button's
    // title, an item's title.
    std::vector<std::string> texts;
    // Where a click hits it, in window cells.
    CellRect area;
    // What is highlighted while it has the keyboard focus.
    CellRect highlight;
    // Taps it through the toolkit; false when the tap did not reach it.
    std::function<bool()> tap;
    // The object shown, to follow the focus from one picture to the next.
    const void* identity = nullptr;
    // What Enter does to it when that is more than a tap: a row whose accessory is a button
    // taps the button.
    std::function<bool()> activate = {};
    // False for a menu item scrolled out of its menu: the focus can move to it, a click cannot.
    bool shown = true;
    // The row it lies in, for a row's button; nullptr for a row, an item or an action.
    const void* within = nullptr;
};

class WrappedText;

// Something that may show fewer lines than it has: a text view, or an alert's message that does
// not fit.
struct ScrollRegion {
    const void* identity = nullptr;
    CellRect area;
    int64_t maximumOffset = 0;
    // A text view's lines and its text; none for an alert's message.
    std::shared_ptr<const WrappedText> lines = nullptr;
    std::shared_ptr<const std::string> text = nullptr;
};

// What the topmost thing shown is, for the keys that work on it.
enum class ScreenKind {
    App,    // the app's own screen
    Table,  // a table of rows (the settings screen)
    Text,   // a text view (the log viewer)
    Alert,
    Menu,
};

struct ScreenPicture {
    ScreenPicture(ScreenCanvas drawnWindow, ScreenCanvas terminal)
        : window(std::move(drawnWindow)), canvas(std::move(terminal)) {}

    // The app's whole window, which may be taller than the terminal shows.
    ScreenCanvas window;
    // The terminal: the shown part of the window, the rule with its note, the status lines.
    ScreenCanvas canvas;
    // The window row shown at the top of the terminal, and how many window rows are shown.
    int windowTop = 0;
    int shownRows = 0;
    std::vector<std::string> statusLines;

    // In drawing order: later targets lie above earlier ones. Only targets a tap can reach.
    std::vector<TapTarget> targets;
    std::vector<ScrollRegion> scrollRegions;
    // The topmost thing shown (a controller's view, an alert, a menu): the focus keeps a place on
    // each.
    const void* layer = nullptr;
    // Where the focus starts on this layer, when not on the first target: a menu's marked item.
    std::optional<std::size_t> preferredFocus;
    ScreenKind kind = ScreenKind::App;
    // The dimmed overlay of work under way covers the screen.
    bool busy = false;
    // A spinner turns: the picture changes by itself.
    bool animating = false;
    // How many window rows the content needs: a table's rows lie where the toolkit puts them,
    // whatever the window's height.
    int contentRows = 0;

    // The topmost target showing exactly `text`, else the topmost one whose text begins with it,
    // else the topmost one whose text holds it; nullptr when none does.
    const TapTarget* findTarget(std::string_view text) const;
    // The topmost target shown at that terminal cell; nullptr when none is.
    const TapTarget* targetAt(int column, int row) const;
};

}  // namespace kelvane
