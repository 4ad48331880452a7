#pragma once

// The help of the terminal front end: a box over the screen listing every key, opened with `?`
// or F1. It scrolls when the terminal is too short for it.

#include <string>
#include <utility>
#include <vector>

#include "sim/ScreenCanvas.h"

namespace kelvane {

class HelpOverlay {
  public:
    bool shown() const { return shown_; }
    void show() {
        shown_ = true;
        offset_ = 0;
    }
    void hide() { shown_ = false; }
    // Scrolls the list by `lines`, within its length; a page is what the last drawing showed.
    void scrollBy(int lines);
    int page() const { return page_; }

    // Draws the box over the canvas.
    void draw(ScreenCanvas& canvas);

    // Every key and what it does.
    static const std::vector<std::pair<std::string, std::string>>& keys();

  private:
    bool shown_ = false;
    int offset_ = 0;
    int lines_ = 0;
    int page_ = 1;
};

}  // namespace kelvane
