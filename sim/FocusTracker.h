#pragma once

// The keyboard focus of the terminal front end: one target of the picture. It stays on the same
// object from one picture to the next, else on one showing the same text, else at the same
// place, else the nearest. Each layer (a screen, an alert, a menu) keeps its own: a new layer
// starts on its preferred target (a menu's marked item) or its first, and going back to an
// earlier layer (a menu pick, Esc) puts the focus where it was there.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/ScreenPicture.h"

namespace kelvane {

class FocusTracker {
  public:
    // Settles the focus on a new picture.
    void settle(const ScreenPicture& picture);
    // Moves the focus `step` targets on, round the end: a row's button is a target of its own.
    void move(const ScreenPicture& picture, int step);
    // Moves the focus `step` rows up or down (items of a menu, actions of an alert), stopping at
    // the first and the last; from a row's button, from its row.
    void moveRow(const ScreenPicture& picture, int step);
    // Puts the focus on a target of the picture (one a click hit).
    void focusOn(const ScreenPicture& picture, const TapTarget& target);

    // The focused target of the picture the focus was last settled on; nullptr when none.
    const TapTarget* focused(const ScreenPicture& picture) const;
    // The object of the focused target; nullptr when none.
    const void* identity() const { return current_.identity; }

  private:
    struct Place {
        const void* layer = nullptr;
        bool placed = false;
        const void* identity = nullptr;
        std::string text = {};
        CellRect area = {};
        std::size_t index = 0;
    };

    void remember(const ScreenPicture& picture, std::size_t index);

    Place current_;
    // The places on the layers below the current one, the nearest last.
    std::vector<Place> earlier_;
};

}  // namespace kelvane
