#pragma once

// Where a text breaks into lines of a given width: at each line feed, and wherever a line
// reaches `width` cells, one cell per code point (a byte that starts no valid UTF-8 sequence is
// one cell). Built once per text and width in one pass over the text, so that any line is then
// found at once, whatever the text's length: a long log scrolls by a page, or to its end, without
// breaking the whole text again.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class WrappedText {
  public:
    WrappedText(std::string_view text, int width);

    int width() const { return width_; }
    int64_t lineCount() const { return lineCount_; }
    // The bytes of line `index` (0 <= index < lineCount()) of the same text, without its line
    // feed.
    std::string_view line(std::string_view text, int64_t index) const;

  private:
    // The text between two line feeds. It ends one byte before the next paragraph starts, the
    // last one at `lastEnd_`.
    struct Paragraph {
        uint64_t start;     // its first byte
        int64_t firstLine;  // the index of its first line
        bool ascii;         // an ASCII paragraph breaks every `width` bytes
    };

    uint64_t endOf(std::size_t paragraph) const;

    int width_;
    int64_t lineCount_ = 0;
    uint64_t lastEnd_ = 0;
    std::vector<Paragraph> paragraphs_;
    // The byte where each line after the first begins, for the paragraphs that are not ASCII
    // and longer than a line, by paragraph index.
    std::map<std::size_t, std::vector<uint64_t>> breaks_;
};

}  // namespace kelvane
