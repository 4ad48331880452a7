#pragma once

// Breaks a short text of words into lines of at most `width` cells, between words; a word longer
// than a line is broken where the line ends. Lays out names and what they mean in two columns
// the same way.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane {

std::vector<std::string> wrapWords(std::string_view text, int width);

// Names and their meanings in two columns, as lines without their ends: each meaning wrapped to
// `textWidth` cells from the cell `textColumn` on, its first line beside its name. A name that
// leaves fewer than `gap` cells before that column has the line to itself, its meaning below it.
std::vector<std::string> twoColumns(const std::vector<std::pair<std::string, std::string>>& entries,
                                    int textColumn, int gap, int textWidth);

}  // namespace kelvane
