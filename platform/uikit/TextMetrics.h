#pragma once

// The stand-in's text measure: every character is as wide as any other, as in a terminal.

#include <string_view>

#include "platform/uikit/CGGeometry.h"

namespace kelvane::inline platform {

inline constexpr CGFloat kCharacterWidth = 8;
inline constexpr CGFloat kLineHeight = 20;

// The width of one line of UTF-8 text: one character width per code point.
inline CGFloat textWidth(std::string_view text) {
    CGFloat width = 0;
    for (const char byte : text) {
        // Continuation bytes (10xxxxxx) belong to the code point before them.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            width += kCharacterWidth;
        }
    }
    return width;
}

}  // namespace kelvane::inline platform
