/*
 * Converts text between UTF-8 and UTF-16 and checks UTF-8, refusing malformed input as a whole
 * instead of putting a substitute character in its place. Reading UTF-8 goes sequence by sequence
 * through utf8SequenceAt, whose length moves the position on. Writing it joins surrogate pairs
 * into code points and hands each to appendUTF8. No state is kept between calls.
 */
#include "platform/foundation/UnicodeConversion.h"

#include <cstdint>
#include <cstring>

namespace kelvane::inline platform {

std::size_t skipASCII(std::string_view text, std::size_t at) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    // The bound keeps each eight-byte load inside the text; memcpy makes the load valid at any
    // alignment.
    for (uint64_t word; at + sizeof word <= text.size(); at += sizeof word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    // Finds the exact byte within a word that stopped the loop above, and covers a tail shorter
    // than eight bytes.
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
    }
    return at;
}

bool isWellFormedUTF8(std::string_view text) {
    for (std::size_t at = skipASCII(text, 0); at < text.size(); at = skipASCII(text, at)) {
        const std::optional<UTF8Sequence> sequence = utf8SequenceAt(text, at);
        if (!sequence) {
            return false;
        }
        at += sequence->length;
    }
    return true;
}

std::optional<std::u16string> utf16FromUTF8(std::string_view text) {
    std::u16string result;
    // Enough for any input: one to three bytes give one unit, four bytes give two.
    result.reserve(text.size());
    if (!appendUTF16FromUTF8(result, text)) {
        return std::nullopt;
    }
    return result;
}

// On false, `units` keeps what was appended before the malformed sequence, so the caller must drop
// or trim it.
bool appendUTF16FromUTF8(std::u16string& units, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<UTF8Sequence> sequence = utf8SequenceAt(text, at);
        if (!sequence) {
            return false;
        }
        at += sequence->length;
        if (sequence->codePoint < 0x10000) {
            units.push_back(static_cast<char16_t>(sequence->codePoint));
        } else {
            // U+1F600 gives offset 0xF600, so the units 0xD83D and 0xDE00.
            const char32_t offset = sequence->codePoint - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return true;
}

std::optional<std::string> utf8FromUTF16(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t codePoint = text[at];
        // A high surrogate at the end, or without a low one after it, falls through to the refusal
        // below.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < text.size() &&
            text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        } else if (isSurrogate(codePoint)) {
            return std::nullopt;
        }
        appendUTF8(result, codePoint);
    }
    return result;
}

// The code point is not checked here: a caller must pass no surrogate and nothing above 0x10FFFF.
// U+20AC becomes E2 82 AC.
void appendUTF8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace kelvane::inline platform
