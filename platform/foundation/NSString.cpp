#include "platform/foundation/NSString.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "platform/foundation/UnicodeConversion.h"

namespace kelvane::inline platform {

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
        // Flags may come in any order and repeat; a zero here is a flag, so the width starts at
        // the first digit from 1 to 9.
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
            // The argument only points at the caller's string, which must live until this function
            // returns; a temporary passed to stringWithFormat does.
            text += *value.string;
            continue;
        }
        // The longest 64-bit numbers, such as -9223372036854775808, take 20 characters, so
        // to_chars cannot run out of room.
        char digits[24];
        const int base = conversion == 'x' || conversion == 'X' ? 16 : 10;
        // Signed values need no base, because the hexadecimal conversions accept only unsigned
        // ones.
        char* end = value.kind == NSFormatArgument::Kind::Signed
                        ? std::to_chars(digits, std::end(digits), value.signedValue).ptr
                        : std::to_chars(digits, std::end(digits), value.unsignedValue, base).ptr;
        if (conversion == 'X') {
            std::transform(digits, end, digits,
                           [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
        }
        const std::string_view number(digits, static_cast<size_t>(end - digits));
        const size_t padding = width > number.size() ? width - number.size() : 0;
        // The "-" flag wins over "0": "%-05d" with 42 gives "42" and three spaces.
        if (leftAligned) {
            text.append(number).append(padding, ' ');
        } else if (zeroPadded) {
            // Zeros go between the sign and the digits.
            const size_t sign = number.starts_with('-') ? 1 : 0;
            // "%05d" with -42 has a padding of 2: the sign goes first, then "00", then "42",
            // giving "-0042".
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
    // `kept` is the start of the stretch not copied yet. For "a", the byte FF and "b", the bad
    // byte at 1 copies "a", adds U+FFFD and sets `kept` to 2; the append after the loop brings
    // "b".
    for (size_t index = skipASCII(text, 0); index < text.size(); index = skipASCII(text, index)) {
        if (const std::optional<UTF8Sequence> sequence = utf8SequenceAt(text, index)) {
            index += sequence->length;
        } else {
            result.append(text, kept, index - kept);
            result += "\uFFFD";
            // Only one byte is skipped, so the byte after a broken lead byte is tested afresh and
            // may start a valid sequence.
            kept = ++index;
        }
    }
    result.append(text, kept);
    return result;
}

}  // namespace kelvane::inline platform
