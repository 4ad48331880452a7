/*
 * Keeps the text of the key help and paints it as a scrolling, framed box that covers the whole
 * canvas. Each drawing lays the text out again for the current width, then stores the number of
 * lines and the rows that fit. Scrolling clamps against those stored numbers, so it follows the
 * last layout drawn. A canvas too small for two usable columns is left untouched, and so are the
 * stored numbers.
 */
#include "sim/HelpOverlay.h"

#include <algorithm>

#include "sim/WordWrap.h"

namespace kelvane {

namespace {

constexpr int kKeyColumn = 21;

}  // namespace

const std::vector<std::pair<std::string, std::string>>& HelpOverlay::keys() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"f",
         "four fingers touch down on the window and lift by themselves after 1.2 s, or "
         "once f stops repeating: a hold of one second opens the settings screen"},
        {"F", "four fingers touch down and stay until F comes again, for holds of any length"},
        {"Up, Down", "move the focus between rows, menu items and alert actions"},
        {"Right, Left, Tab", "move the focus to a row's button and back, and between actions"},
        {"Enter", "tap what has the focus; on a row with a button (Max Cache Size), its button"},
        {"Home, End, PgUp, PgDn",
         "in a menu, move the focus to the first or the last item, or a page on"},
        {"Esc, Backspace", "close the menu, cancel the alert, go back, or dismiss the screen"},
        {"Space, f, b", "in the log viewer, page down (Space, f, PgDn) or up (b, PgUp)"},
        {"j, k", "in the log viewer, scroll down or up by a line (Down, Up too)"},
        {"g, G", "in the log viewer, go to the start or the end (Home, End too)"},
        {"/, n, N",
         "in the log viewer, search forward for a text (either case unless it has capitals), "
         "then go to the next or the previous match"},
        {"?, F1", "show or hide this help"},
        {"q", "quit; in the log viewer, go back"},
        {"Ctrl-C", "quit from anywhere, with exit status 130"},
        {"mouse", "a click acts on what it hits as Enter does; the wheel scrolls a long text"},
    };
    return list;
}

void HelpOverlay::scrollBy(int lines) {
    // Before the first drawing lines_ is 0 and page_ is 1, so the upper bound is 0 and the offset
    // stays at the top.
    offset_ = std::clamp(offset_ + lines, 0, std::max(0, lines_ - page_));
}

void HelpOverlay::draw(ScreenCanvas& canvas) {
    const CellRect box = canvas.bounds();
    // A narrow terminal gives the keys a narrower column; a key longer than it has a line of
    // its own.
    const int keyColumn = std::clamp((box.width - 4) / 3, 4, kKeyColumn);
    // Four columns go to the frame and its padding and one to the gap: a width of 80 gives 21 for
    // keys and 54 for text, a width of 40 gives 12 and 23. Below 13 the text would get fewer than
    // 4 and nothing is drawn.
    const int textWidth = box.width - 4 - keyColumn - 1;
    if (box.width < 8 || box.height < 4 || textWidth < 4) {
        return;
    }
    std::vector<std::string> lines =
        wrapWords("Keys of kelvane-sim (any other key closes this)", box.width - 4);
    lines.emplace_back();
    for (std::string& line : twoColumns(keys(), keyColumn + 1, 1, textWidth)) {
        lines.push_back(std::move(line));
    }
    lines_ = static_cast<int>(lines.size());
    page_ = std::max(1, box.height - 2);
    // A wider or taller terminal can need less scrolling than before, so the old offset is brought
    // back into range.
    offset_ = std::clamp(offset_, 0, std::max(0, lines_ - page_));

    canvas.fill(box, U' ', CellStyle{});
    canvas.box(box, CellStyle{});
    const CellRect inside{box.column + 2, box.row + 1, box.width - 4, box.height - 2};
    for (int row = 0; row < page_ && offset_ + row < lines_; ++row) {
        canvas.write(inside.column, inside.row + row,
                     lines[static_cast<std::size_t>(offset_ + row)],
                     CellStyle{.bold = offset_ + row == 0}, inside);
    }
    if (offset_ > 0) {
        canvas.write(box.right() - 2, box.row, "▲", CellStyle{}, box);
    }
    if (offset_ + page_ < lines_) {
        canvas.write(box.right() - 2, box.bottom() - 1, "▼", CellStyle{}, box);
    }
}

}  // namespace kelvane
