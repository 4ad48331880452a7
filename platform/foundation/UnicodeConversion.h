#pragma once

// UTF-8 read one sequence at a time, and exact conversions between UTF-8 and UTF-16. Text that
// is not well formed in its encoding has no exact counterpart, so it converts to nothing rather
// than to replacement characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::inline platform {

// A code point and the number of bytes of its UTF-8 form.
struct UTF8Sequence {
    char32_t codePoint;
    std::size_t length;
};

// Whether a code point, or a UTF-16 code unit, is in the surrogates' range, U+D800 to U+DFFF.
inline bool isSurrogate(char32_t codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The well-formed UTF-8 sequence that starts at `at` (before the end of `text`); none when the
// bytes there do not form one: an overlong form, a surrogate, a code point above U+10FFFF, a
// stray or missing continuation byte, or a lead byte that starts no sequence. Defined here so
// that the loops that call it for each code point of a text inline it.
inline std::optional<UTF8Sequence> utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return UTF8Sequence{lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        lowest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || isSurrogate(codePoint)) {
        return std::nullopt;
    }
    return UTF8Sequence{codePoint, length};
}

// The index of the first byte from `at` on that is not ASCII, or the end of `text`. Eight bytes
// are tested at a time, since most text is ASCII throughout.
std::size_t skipASCII(std::string_view text, std::size_t at);

// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUTF8(std::string_view text);

// The UTF-16 code units of well-formed UTF-8 text; none when it is not well formed.
std::optional<std::u16string> utf16FromUTF8(std::string_view text);
// Appends the UTF-16 code units of well-formed UTF-8 text to `units`; false when it is not well
// formed, and `units` then holds the units of the text's well-formed start.
bool appendUTF16FromUTF8(std::u16string& units, std::string_view text);

// The UTF-8 form of UTF-16 text; none when it holds a surrogate that is not paired.
std::optional<std::string> utf8FromUTF16(std::u16string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
void appendUTF8(std::string& text, char32_t codePoint);

}  // namespace kelvane::inline platform
