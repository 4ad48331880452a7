#include "log/LineBreakEscaping.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

// The bytes that start something to escape: the ASCII line ends, the backslash, and the lead
// bytes of NEL (C2 85) and of LINE and PARAGRAPH SEPARATOR (E2 80 A8, E2 80 A9).
constexpr std::array<bool, 256> kStarts = [] {
    std::array<bool, 256> starts{};
    for (unsigned char byte : {'\n', '\v', '\f', '\r', '\\', '\xC2', '\xE2'}) {
        starts[byte] = true;
    }
    return starts;
}();

bool startsEscape(char byte) {
    return kStarts[static_cast<unsigned char>(byte)];
}

// The escape of what starts at `at`, and how many bytes it stands for; an empty escape when
// nothing there is escaped (a C2 or E2 lead byte of another character).
struct Escape {
    std::string_view text;
    std::size_t length;
};

Escape escapeAt(std::string_view message, std::size_t at) {
    const std::string_view rest = message.substr(at);
    switch (rest.front()) {
        case '\n':
            return {"\\n", 1};
        case '\v':
            return {"\\v", 1};
        case '\f':
            return {"\\f", 1};
        case '\r':
            return {"\\r", 1};
        case '\\':
            return {"\\\\", 1};
        default:
            break;
    }
    if (rest.starts_with("\u0085")) {
        return {"\\u0085", 2};
    }
    if (rest.starts_with("\u2028")) {
        return {"\\u2028", 3};
    }
    if (rest.starts_with("\u2029")) {
        return {"\\u2029", 3};
    }
    return {{}, 1};
}

// Whether any of the eight bytes of `word` may start an escape: a control character (below
// 0x20), a backslash, or a byte of a character beyond ASCII.
bool mayStartEscape(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    const uint64_t backslashes = word ^ (kOnes * '\\');
    return ((word | ((word - kOnes * 0x20) & ~word) | ((backslashes - kOnes) & ~backslashes)) &
            kHighBits) != 0;
}

std::size_t nextStart(std::string_view message, std::size_t at) {
    // Eight bytes at a time while none of them can start an escape, as in most messages.
    for (uint64_t word; at + sizeof word <= message.size(); at += sizeof word) {
        std::memcpy(&word, message.data() + at, sizeof word);
        if (mayStartEscape(word)) {
            break;
        }
    }
    while (at < message.size() && !startsEscape(message[at])) {
        ++at;
    }
    return at;
}

}  // namespace

std::string escapingLineBreaks(std::string message) {
    std::string escaped;
    // Where the message's next part to copy starts; 0 until something is escaped.
    std::size_t kept = 0;
    for (std::size_t at = nextStart(message, 0); at < message.size(); at = nextStart(message, at)) {
        const Escape escape = escapeAt(message, at);
        if (!escape.text.empty()) {
            escaped.append(message, kept, at - kept).append(escape.text);
            kept = at + escape.length;
        }
        at += escape.length;
    }
    if (kept == 0) {
        return message;
    }
    escaped.append(message, kept);
    return escaped;
}

}  // namespace kelvane
