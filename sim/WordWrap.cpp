#include "sim/WordWrap.h"

#include <algorithm>

#include "sim/Utf8.h"

namespace kelvane {

std::vector<std::string> wrapWords(std::string_view text, int width) {
    // With a width of 0 a piece would be empty and `place` would never finish.
    width = std::max(width, 1);
    std::vector<std::u32string> lines(1);
    std::u32string word;
    const auto place = [&] {
        while (!word.empty()) {
            std::u32string& line = lines.back();
            // The 1 is the joining space: at width 10, a line of 6 cells has room for a word of 3.
            const int room = width - static_cast<int>(line.size()) - (line.empty() ? 0 : 1);
            if (static_cast<int>(word.size()) <= room) {
                line += (line.empty() ? U"" : U" ") + word;
                word.clear();
            } else if (line.empty()) {
                // Only a word longer than a whole line gets here: at width 3, "abcdefg" becomes
                // "abc", "def" and "g".
                line = word.substr(0, static_cast<std::size_t>(width));
                word.erase(0, static_cast<std::size_t>(width));
                lines.emplace_back();
            } else {
                lines.emplace_back();
            }
        }
    };
    for (const char32_t character : decodeUtf8(text)) {
        if (character == U' ') {
            // In a run of spaces the word is already empty and nothing is placed, so the run
            // counts as one break.
            place();
        } else {
            word.push_back(character);
        }
    }
    place();
    if (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    std::vector<std::string> encoded;
    for (const std::u32string& line : lines) {
        encoded.push_back(encodeUtf8(line));
    }
    return encoded;
}

std::vector<std::string> twoColumns(const std::vector<std::pair<std::string, std::string>>& entries,
                                    int textColumn, int gap, int textWidth) {
    const std::string indent(static_cast<std::size_t>(textColumn), ' ');
    std::vector<std::string> lines;
    for (const auto& [name, meaning] : entries) {
        const std::vector<std::string> wrapped = wrapWords(meaning, textWidth);
        const int nameCells = cellsIn(name);
        const bool ownLine = nameCells + gap > textColumn;
        if (ownLine) {
            lines.push_back(name);
        }
        for (std::size_t i = 0; i < wrapped.size(); ++i) {
            lines.push_back(i == 0 && !ownLine
                                ? name + indent.substr(static_cast<std::size_t>(nameCells)) +
                                      wrapped[i]
                                : indent + wrapped[i]);
        }
    }
    return lines;
}

}  // namespace kelvane
