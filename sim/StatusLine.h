#pragma once

// One status line below the window, in parts: its label ("Media   "), values, and names or
// paths. When the terminal is narrower than the line, the values come first (when the line says
// how), and the names and paths give way, each cut with "…" (a path keeps its end), so that a
// value stays whole before a name does; then the line's end is cut, with "…".

#include <string>
#include <vector>

namespace kelvane {

struct StatusPart {
    enum class Cut {
        Never,  // a value: kept whole while a name can give way
        End,    // a name: its start is kept
        Start,  // a path: its end is kept
    };
    std::string text;
    Cut cut = Cut::Never;
};

struct StatusLine {
    std::vector<StatusPart> parts;
    int rank = 0;  // lines of a lower rank are kept first when not all fit
    // The same said with the values first, for when the parts do not fit whole; none when the
    // parts are in that order already.
    std::vector<StatusPart> valuesFirst = {};

    // The whole line.
    std::string text() const;
    // The line in at most `cells` terminal cells.
    std::string fitted(int cells) const;
};

}  // namespace kelvane
