#include "sim/Utf8.h"

#include "platform/foundation/UnicodeConversion.h"

namespace kelvane {

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::optional<UTF8Sequence> sequence = utf8SequenceAt(text, at)) {
            out.push_back(sequence->codePoint);
            at += sequence->length;
        } else {
            out.push_back(U'\uFFFD');
            // Steps over the bad byte alone, so that a valid sequence right after it is still
            // read.
            ++at;
        }
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t codePoint : text) {
        appendUTF8(out, codePoint);
    }
    return out;
}

int cellsIn(std::string_view text) {
    return static_cast<int>(decodeUtf8(text).size());
}

}  // namespace kelvane
