#pragma once

// Where a text breaks into lines of a given width: at each line feed, and wherever a line
// reaches `width` cells, one cell per code point (a byte that starts no valid UTF-8 sequence is
// one cell). Built once per text and width in one pass over the text, keeping only where every
// 64th line starts (16 bytes per 64 lines: a 200 MiB log of 100-byte lines costs about half a
// megabyte), so that any line, or the line holding a byte, is then found by breaking at most 64
// lines again, whatever the text's length. The text itself is never copied: each call is given
// the same text again.

#include <cstdint>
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
    // Lines `first` to `first + count` (those that exist), each as line() gives it.
    std::vector<std::string_view> lines(std::string_view text, int64_t first, int64_t count) const;
    // The line that holds the byte at `offset` of the same text (a line feed belongs to the line
    // it ends); the last line for an offset past the end.
    int64_t lineAt(std::string_view text, uint64_t offset) const;
    // Where line `index` starts in the text.
    uint64_t lineStart(std::string_view text, int64_t index) const;

  private:
    struct Mark {
        uint64_t start;  // the first byte of line `line`
        int64_t line;
    };
    // The line that starts at `from`: where it ends, and where the next one starts.
    struct Break {
        uint64_t end;
        uint64_t next;
    };
    Break breakAt(std::string_view text, uint64_t from) const;

    int width_;
    int64_t lineCount_ = 0;
    // The start of line 0, 64, 128, and so on.
    std::vector<Mark> marks_;
};

}  // namespace kelvane
