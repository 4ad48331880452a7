#pragma once

// Exact conversions between UTF-8 and UTF-16. Text that is not well formed in its encoding has
// no exact counterpart, so it converts to nothing rather than to replacement characters.

#include <optional>
#include <string>
#include <string_view>

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUTF8(std::string_view text);

// The UTF-16 code units of well-formed UTF-8 text; none when it is not well formed.
std::optional<std::u16string> utf16FromUTF8(std::string_view text);

// The UTF-8 form of UTF-16 text; none when it holds a surrogate that is not paired.
std::optional<std::string> utf8FromUTF16(std::u16string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
void appendUTF8(std::string& text, char32_t codePoint);
