#pragma once

// One status line below the window, in parts: its label ("Media   "), values, and names or
// paths. When the terminal is narrower than the line, the names and paths give way first, each
// cut with "…" (a path keeps its end), so that a value stays whole before a label does; then the
// line's end is cut, with "…".

#include <string>
#include <vector>

namespace kelvane {

struct StatusPart {
    enum class Cut {
        never,  // a value: kept whole while a name can give way
        end,    // a name: its start is kept
        start,  // a path: its end is kept
    };
    std::string text;
    Cut cut = Cut::never;
};

struct StatusLine {
    std::vector<StatusPart> parts;
    int rank = 0;  // lines of a lower rank are kept first when not all fit

    // The whole line.
    std::string text() const;
    // The line in at most `cells` terminal cells.
    std::string fitted(int cells) const;
};

}  // namespace kelvane
