#pragma once

// A grid of terminal cells, one code point and one style each: the picture of the screen that
// the terminal front end draws and that scripts read as text.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

enum class CellColour {
    Normal,
    Red,
    Blue,
};

struct CellStyle {
    bool bold = false;
    bool dim = false;
    bool reverse = false;
    CellColour colour = CellColour::Normal;
    bool operator==(const CellStyle&) const = default;
};

struct Cell {
    char32_t character = U' ';
    CellStyle style;
};

// A rectangle of cells: columns [column, column + width), rows [row, row + height).
struct CellRect {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;

    int right() const { return column + width; }
    int bottom() const { return row + height; }
    bool contains(int atColumn, int atRow) const {
        return atColumn >= column && atColumn < right() && atRow >= row && atRow < bottom();
    }
    CellRect intersection(const CellRect& other) const;
    bool operator==(const CellRect&) const = default;
};

class ScreenCanvas {
  public:
    ScreenCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    CellRect bounds() const { return {0, 0, width_, height_}; }
    const Cell& at(int column, int row) const;

    // Writes UTF-8 text from (column, row) to the right, one cell per code point, inside `clip`.
    void write(int column, int row, std::string_view text, CellStyle style, CellRect clip);
    void write(int column, int row, std::string_view text, CellStyle style) {
        write(column, row, text, style, bounds());
    }
    void fill(CellRect rect, char32_t character, CellStyle style);
    // Dims what lies in `rect`, as under a translucent dark layer: every cell is drawn dim and
    // blank cells show a light shade.
    void shade(CellRect rect);
    // Draws a line box along the edges of `rect`, with rounded corners.
    void box(CellRect rect, CellStyle style);
    // Changes the style of the cells in `rect` to reverse video.
    void highlight(CellRect rect);
    // Copies `count` rows of `source`, from its row `sourceRow`, to this canvas from row `row`.
    void copyRows(const ScreenCanvas& source, int sourceRow, int count, int row);

    // The picture as text: one line per row, trailing blanks removed.
    std::string text() const;

  private:
    Cell* cellAt(int column, int row);

    int width_;
    int height_;
    std::vector<Cell> cells_;
};

}  // namespace kelvane
