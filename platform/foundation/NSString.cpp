#include "platform/foundation/NSString.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/foundation/FileIO.h"

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at `start`, or 0 when the bytes there
// do not form one. The second byte's range rules out overlong forms, surrogates and code points
// above U+10FFFF.
size_t sequenceLength(std::string_view text, size_t start) {
    auto byte = [&text](size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(start);
    size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - start < length) {
        return 0;
    }
    if (byte(start + 1) < secondLow || byte(start + 1) > secondHigh) {
        return 0;
    }
    for (size_t index = start + 2; index < start + length; ++index) {
        if (!isContinuation(byte(index))) {
            return 0;
        }
    }
    return length;
}

// The index of the first byte from `index` on that is not ASCII, or the end. Eight bytes are
// tested at a time, since most text is ASCII throughout.
size_t skipASCII(std::string_view text, size_t index) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    for (uint64_t word; index + sizeof word <= text.size(); index += sizeof word) {
        std::memcpy(&word, text.data() + index, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    while (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80) {
        ++index;
    }
    return index;
}

bool isWellFormedUTF8(std::string_view text) {
    for (size_t index = skipASCII(text, 0); index < text.size(); index = skipASCII(text, index)) {
        const size_t length = sequenceLength(text, index);
        if (length == 0) {
            return false;
        }
        index += length;
    }
    return true;
}

}  // namespace

std::string stringWithFormatArguments(std::string_view format,
                                      std::initializer_list<NSFormatArgument> arguments) {
    std::string text;
    const NSFormatArgument* argument = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        if (format[++i] == '%') {
            text += '%';
            continue;
        }
        // The format was checked against its values while compiling: each conversion here is
        // flags, width and length before one of "@diuxX", with a value of the right kind.
        bool leftAligned = false;
        bool zeroPadded = false;
        for (; format[i] == '-' || format[i] == '0'; ++i) {
            (format[i] == '-' ? leftAligned : zeroPadded) = true;
        }
        size_t width = 0;
        for (; format[i] >= '0' && format[i] <= '9'; ++i) {
            width = width * 10 + static_cast<size_t>(format[i] - '0');
        }
        while (format[i] == 'l') {
            ++i;
        }
        const char conversion = format[i];
        const NSFormatArgument& value = *argument++;
        if (conversion == '@') {
            text += *value.string;
            continue;
        }
        char digits[24];
        const int base = conversion == 'x' || conversion == 'X' ? 16 : 10;
        char* end = value.kind == NSFormatArgument::Kind::Signed
                        ? std::to_chars(digits, std::end(digits), value.signedValue).ptr
                        : std::to_chars(digits, std::end(digits), value.unsignedValue, base).ptr;
        if (conversion == 'X') {
            std::transform(digits, end, digits,
                           [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
        }
        const std::string_view number(digits, static_cast<size_t>(end - digits));
        const size_t padding = width > number.size() ? width - number.size() : 0;
        if (leftAligned) {
            text.append(number).append(padding, ' ');
        } else if (zeroPadded) {
            // Zeros go between the sign and the digits.
            const size_t sign = number.starts_with('-') ? 1 : 0;
            text.append(number.substr(0, sign)).append(padding, '0').append(number.substr(sign));
        } else {
            text.append(padding, ' ').append(number);
        }
    }
    return text;
}

std::string replacingInvalidUTF8(std::string text) {
    if (isWellFormedUTF8(text)) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    // Well-formed stretches are copied whole.
    size_t kept = 0;
    for (size_t index = skipASCII(text, 0); index < text.size(); index = skipASCII(text, index)) {
        const size_t length = sequenceLength(text, index);
        if (length == 0) {
            result.append(text, kept, index - kept);
            result += "\uFFFD";
            kept = ++index;
        } else {
            index += length;
        }
    }
    result.append(text, kept);
    return result;
}

std::optional<std::string> stringWithContentsOfFile(const std::string& path) {
    auto file = openRegularFile(path, O_RDONLY);
    struct stat status {};
    if (!file || ::fstat(file->get(), &status) != 0 ||
        static_cast<uint64_t>(status.st_size) > kLargestTextFile) {
        return std::nullopt;
    }
    // The size when opened bounds the read: a file that holds more than it reports (a process's
    // page map reports nothing) is never read without end.
    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    if (readAll(file->get(), content, static_cast<std::size_t>(status.st_size)) != 0 ||
        !isWellFormedUTF8(content)) {
        return std::nullopt;
    }
    return content;
}
