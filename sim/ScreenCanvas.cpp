#include "sim/ScreenCanvas.h"

#include <algorithm>

#include "sim/Utf8.h"

namespace kelvane {

CellRect CellRect::intersection(const CellRect& other) const {
    const int left = std::max(column, other.column);
    const int top = std::max(row, other.row);
    const int newRight = std::min(right(), other.right());
    const int newBottom = std::min(bottom(), other.bottom());
    // Rectangles that do not overlap give an empty one, never a negative size. Columns 2 to 6 and
    // 4 to 10 give left 4 and right 7, so a width of 3.
    if (newRight <= left || newBottom <= top) {
        return {left, top, 0, 0};
    }
    return {left, top, newRight - left, newBottom - top};
}

// Negative sizes become 0, as they would turn into huge numbers in the cast to size_t.
ScreenCanvas::ScreenCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

// Does not check its arguments: the caller must stay inside the bounds.
const Cell& ScreenCanvas::at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                  static_cast<std::size_t>(column)];
}

Cell* ScreenCanvas::cellAt(int column, int row) {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        return nullptr;
    }
    return &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(column)];
}

void ScreenCanvas::write(int column, int row, std::string_view text, CellStyle style,
                         CellRect clip) {
    const CellRect area = clip.intersection(bounds());
    int at = column;
    for (char32_t character : decodeUtf8(text)) {
        // A control character such as a newline or tab would upset the terminal when the cell is
        // printed, so it takes up one blank cell instead.
        if (character < 0x20 || character == 0x7F) {
            character = U' ';
        }
        if (area.contains(at, row)) {
            *cellAt(at, row) = {character, style};
        }
        // Moves on for clipped characters too, so text that starts left of the clip keeps its
        // place: "hello" written at column -2 shows "llo" from column 0.
        ++at;
    }
}

void ScreenCanvas::fill(CellRect rect, char32_t character, CellStyle style) {
    const CellRect area = rect.intersection(bounds());
    for (int row = area.row; row < area.bottom(); ++row) {
        for (int column = area.column; column < area.right(); ++column) {
            *cellAt(column, row) = {character, style};
        }
    }
}

void ScreenCanvas::shade(CellRect rect) {
    const CellRect area = rect.intersection(bounds());
    for (int row = area.row; row < area.bottom(); ++row) {
        for (int column = area.column; column < area.right(); ++column) {
            Cell* cell = cellAt(column, row);
            cell->style.dim = true;
            // Bold is cleared because it would work against dim; colour and reverse are kept.
            cell->style.bold = false;
            if (cell->character == U' ') {
                cell->character = U'░';
            }
        }
    }
}

// Needs at least two columns and two rows, so that the four corners fall on different cells.
void ScreenCanvas::box(CellRect rect, CellStyle style) {
    if (rect.width < 2 || rect.height < 2) {
        return;
    }
    const int last = rect.right() - 1;
    const int bottom = rect.bottom() - 1;
    for (int column = rect.column + 1; column < last; ++column) {
        // Checked cell by cell instead of cutting the rectangle first: a box partly off the canvas
        // loses those edges, rather than getting new ones at the border.
        if (Cell* cell = cellAt(column, rect.row)) {
            *cell = {U'─', style};
        }
        if (Cell* cell = cellAt(column, bottom)) {
            *cell = {U'─', style};
        }
    }
    for (int row = rect.row + 1; row < bottom; ++row) {
        if (Cell* cell = cellAt(rect.column, row)) {
            *cell = {U'│', style};
        }
        if (Cell* cell = cellAt(last, row)) {
            *cell = {U'│', style};
        }
    }
    const std::pair<std::pair<int, int>, char32_t> corners[] = {
        {{rect.column, rect.row}, U'╭'},
        {{last, rect.row}, U'╮'},
        {{rect.column, bottom}, U'╰'},
        {{last, bottom}, U'╯'},
    };
    for (const auto& [where, character] : corners) {
        if (Cell* cell = cellAt(where.first, where.second)) {
            *cell = {character, style};
        }
    }
}

void ScreenCanvas::highlight(CellRect rect) {
    const CellRect area = rect.intersection(bounds());
    for (int row = area.row; row < area.bottom(); ++row) {
        for (int column = area.column; column < area.right(); ++column) {
            // Sets the flag rather than toggling it, so highlighting a cell twice leaves it
            // highlighted.
            cellAt(column, row)->style.reverse = true;
        }
    }
}

void ScreenCanvas::copyRows(const ScreenCanvas& source, int sourceRow, int count, int row) {
    for (int i = 0; i < count; ++i) {
        const int from = sourceRow + i;
        // A row missing from the source is skipped and the target row keeps what it had; the rows
        // after it still land in their own places.
        if (from < 0 || from >= source.height()) {
            continue;
        }
        for (int column = 0; column < std::min(width_, source.width()); ++column) {
            if (Cell* cell = cellAt(column, row + i)) {
                *cell = source.at(column, from);
            }
        }
    }
}

std::string ScreenCanvas::text() const {
    std::string out;
    for (int row = 0; row < height_; ++row) {
        std::u32string line;
        for (int column = 0; column < width_; ++column) {
            line.push_back(at(column, row).character);
        }
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
        // is erased.
        line.erase(line.find_last_not_of(U' ') + 1);
        out += encodeUtf8(line);
        out.push_back('\n');
    }
    return out;
}

}  // namespace kelvane
