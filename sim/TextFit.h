#pragma once

// Cutting a text to the terminal cells there are, one cell per code point as cellsIn counts
// them, with "…" where it was cut, so that a cut never passes for the whole text.

#include <string>
#include <string_view>

namespace kelvane {

// The text, or its start and "…" when it takes more than `cells`.
std::string cutEnd(std::string_view text, int cells);
// The text, or "…" and its end when it takes more than `cells`: for a path, whose end names it.
std::string cutStart(std::string_view text, int cells);

}  // namespace kelvane
