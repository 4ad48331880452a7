#pragma once

// UTF-8 to code points and back, for drawing text one terminal cell per code point, and the
// cells a text takes.

#include <string>
#include <string_view>

namespace kelvane {

// The code points of `text`; a byte that starts no valid sequence reads U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

// The terminal cells that `text` takes: one per code point, as decodeUtf8 reads them.
int cellsIn(std::string_view text);

}  // namespace kelvane
