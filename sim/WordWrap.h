#pragma once

// Breaks a short text of words into lines of at most `width` cells, between words; a word longer
// than a line is broken where the line ends.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

std::vector<std::string> wrapWords(std::string_view text, int width);

}  // namespace kelvane
