#include "sim/TextFit.h"

#include "sim/Utf8.h"

namespace kelvane {

namespace {

constexpr std::u32string_view kEllipsis = U"…";

}  // namespace

std::string cutEnd(std::string_view text, int cells) {
    std::u32string decoded = decodeUtf8(text);
    if (static_cast<int>(decoded.size()) <= cells) {
        return std::string(text);
    }
    if (cells <= 0) {
        return {};
    }
    decoded.resize(static_cast<std::size_t>(cells - 1));
    return encodeUtf8(decoded + std::u32string(kEllipsis));
}

std::string cutStart(std::string_view text, int cells) {
    const std::u32string decoded = decodeUtf8(text);
    if (static_cast<int>(decoded.size()) <= cells) {
        return std::string(text);
    }
    if (cells <= 0) {
        return {};
    }
    return encodeUtf8(std::u32string(kEllipsis) +
                      decoded.substr(decoded.size() - static_cast<std::size_t>(cells - 1)));
}

}  // namespace kelvane
