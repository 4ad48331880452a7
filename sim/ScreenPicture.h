#pragma once

// One drawn picture of the screen: the cells, and what on it can be tapped or scrolled.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ScreenCanvas.h"

// Something on screen that a tap reaches: a row, a button, a menu item, an alert action or the
// navigation bar's back button.
struct TapTarget {
    // What it shows, the main text first: a row's title and the texts of its labels, a button's
    // title, an item's title.
    std::vector<std::string> texts;
    // Where a click hits it.
    CellRect area;
    // What is highlighted while it has the keyboard focus.
    CellRect highlight;
    // Taps it through the toolkit; false when the tap did not reach it.
    std::function<bool()> tap;
    // The object shown, to follow the focus from one picture to the next.
    const void* identity = nullptr;
};

// A text that shows fewer lines than it has.
struct ScrollRegion {
    const void* identity = nullptr;
    CellRect area;
    int maximumOffset = 0;
};

struct ScreenPicture {
    explicit ScreenPicture(ScreenCanvas drawn) : canvas(std::move(drawn)) {}

    ScreenCanvas canvas;
    // In drawing order: later targets lie above earlier ones. Only targets a tap can reach.
    std::vector<TapTarget> targets;
    std::vector<ScrollRegion> scrollRegions;

    // The topmost target showing exactly `text`, else the topmost one whose text begins with it,
    // else the topmost one whose text holds it; nullptr when none does.
    const TapTarget* findTarget(std::string_view text) const;
    // The topmost target whose area holds the cell; nullptr when none does.
    const TapTarget* targetAt(int column, int row) const;
};
