#include "log/FormatConversion.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <type_traits>

namespace kelvane {

namespace {

// The most padding one conversion may ask for, so that a format cannot make a conversion
// allocate gigabytes.
constexpr int kMaximumPadding = 65535;

constexpr std::string_view kFlags = "-+ #0";

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

// Reads decimal digits from `index` on, saturating at INT_MAX.
int parseNumber(std::string_view format, size_t& index) {
    int value = 0;
    while (index < format.size() && isDigit(format[index])) {
        const int digit = format[index] - '0';
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
        ++index;
    }
    return value;
}

// Reads a length modifier from `index` on; gives it as a constant, empty when there is none.
std::string_view parseLength(std::string_view format, size_t& index) {
    for (std::string_view length : {"hh", "ll", "h", "l", "j", "z", "t", "L"}) {
        if (format.substr(index).starts_with(length)) {
            index += length.size();
            return length;
        }
    }
    return {};
}

}  // namespace

FormatConversion FormatConversion::parse(std::string_view format, size_t start) {
    FormatConversion conversion;
    size_t index = start + 1;
    auto at = [&format](size_t position) {
        return position < format.size() ? format[position] : '\0';
    };

    if (at(index) == '%') {
        conversion.conversionCharacter_ = '%';
        conversion.argument_ = Argument::None;
        conversion.end_ = index + 1;
        return conversion;
    }

    while (index < format.size() && kFlags.find(format[index]) != std::string_view::npos) {
        if (conversion.flags_.find(format[index]) == std::string::npos) {
            conversion.flags_ += format[index];
        }
        ++index;
    }

    if (at(index) == '*') {
        conversion.widthFromArgument_ = true;
        ++index;
    } else {
        conversion.width_ = parseNumber(format, index);
    }

    if (at(index) == '.') {
        conversion.hasPrecision_ = true;
        ++index;
        if (at(index) == '*') {
            conversion.precisionFromArgument_ = true;
            ++index;
        } else {
            conversion.precision_ = parseNumber(format, index);
        }
    }

    conversion.length_ = parseLength(format, index);

    conversion.end_ = index;
    if (index >= format.size()) {
        return conversion;
    }
    conversion.conversionCharacter_ = format[index];
    conversion.argument_ = argumentFor(conversion.length_, conversion.conversionCharacter_);
    if (conversion.argument_) {
        conversion.end_ = index + 1;
    }
    return conversion;
}

std::optional<FormatConversion::Argument> FormatConversion::argumentFor(std::string_view length,
                                                                        char conversion) {
    // The argument of an integer conversion by its length modifier: the signed one for "d" and
    // "i", the unsigned one for the others.
    struct IntegerArguments {
        std::string_view length;
        Argument signedArgument;
        Argument unsignedArgument;
    };
    static constexpr IntegerArguments kIntegerArguments[] = {
        {"", Argument::Int, Argument::UnsignedInt},
        {"h", Argument::Int, Argument::UnsignedInt},
        {"hh", Argument::Int, Argument::UnsignedInt},
        {"l", Argument::Long, Argument::UnsignedLong},
        {"ll", Argument::LongLong, Argument::UnsignedLongLong},
        {"j", Argument::IntMax, Argument::UnsignedIntMax},
        {"z", Argument::SignedSize, Argument::Size},
        {"t", Argument::PointerDifference, Argument::UnsignedPointerDifference},
    };
    switch (conversion) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            for (const IntegerArguments& integer : kIntegerArguments) {
                if (integer.length == length) {
                    return conversion == 'd' || conversion == 'i' ? integer.signedArgument
                                                                  : integer.unsignedArgument;
                }
            }
            break;
        case 'c':
            if (length.empty()) {
                return Argument::Int;
            }
            if (length == "l") {
                return Argument::WideCharacter;
            }
            break;
        case 's':
            if (length.empty()) {
                return Argument::String;
            }
            if (length == "l") {
                return Argument::WideString;
            }
            break;
        case '@':
            if (length.empty()) {
                return Argument::Object;
            }
            break;
        case 'p':
            if (length.empty()) {
                return Argument::Pointer;
            }
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length.empty() || length == "l") {
                return Argument::Double;
            }
            if (length == "L") {
                return Argument::LongDouble;
            }
            break;
        case 'n':
            if (length != "L") {
                return Argument::Ignored;
            }
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::string FormatConversion::printfDirective(bool leftAligned, bool withPrecision) const {
    std::string directive = "%" + flags_;
    if (leftAligned && flags_.find('-') == std::string::npos) {
        directive += '-';
    }
    directive += '*';
    if (withPrecision) {
        directive += ".*";
    }
    directive += length_;
    directive += conversionCharacter_ == '@' ? 's' : conversionCharacter_;
    return directive;
}

// Each directive is built from a parsed conversion and matched with an argument of the type
// that conversion names, which the compiler cannot check for a format that is not a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void FormatConversion::appendValue(std::string& text, int width, bool leftAligned, int precision,
                                   T value) const {
    const std::string directive = printfDirective(leftAligned, precision >= 0);
    auto print = [&](char* destination, size_t size) {
        return precision >= 0
                   ? std::snprintf(destination, size, directive.c_str(), width, precision, value)
                   : std::snprintf(destination, size, directive.c_str(), width, value);
    };
    char buffer[256];
    const int length = print(buffer, sizeof buffer);
    if (length < 0) {
        // A wide character with no multibyte form in the current locale: nothing to show.
        return;
    }
    const auto size = static_cast<size_t>(length);
    if (size < sizeof buffer) {
        text.append(buffer, size);
        return;
    }
    const size_t offset = text.size();
    text.resize(offset + size + 1);
    print(text.data() + offset, size + 1);
    text.resize(offset + size);
}
#pragma GCC diagnostic pop

void FormatConversion::append(std::string& text, va_list* arguments) const {
    if (!argument_) {
        return;
    }
    if (*argument_ == Argument::None) {
        text += '%';
        return;
    }

    // A plain "%@" or "%s", the log's every path, is the string itself: no printf needed.
    const bool plain = flags_.empty() && !widthFromArgument_ && width_ == 0 && !hasPrecision_;
    if (plain && (*argument_ == Argument::String || *argument_ == Argument::Object)) {
        const char* string = va_arg(*arguments, const char*);
        text += string != nullptr ? string : "(null)";
        return;
    }

    bool leftAligned = flags_.find('-') != std::string::npos;
    int width = width_;
    if (widthFromArgument_) {
        // A negative width taken from the arguments aligns left.
        const int taken = va_arg(*arguments, int);
        leftAligned = leftAligned || taken < 0;
        width = taken == INT_MIN ? INT_MAX : taken < 0 ? -taken : taken;
    }
    int precision = -1;
    if (hasPrecision_) {
        // A negative precision taken from the arguments counts as none.
        precision = precisionFromArgument_ ? va_arg(*arguments, int) : precision_;
    }
    width = std::min(width, kMaximumPadding);
    // A string's precision only limits how much of it is shown, so it needs no bound.
    const bool isString = *argument_ == Argument::String || *argument_ == Argument::WideString ||
                          *argument_ == Argument::Object;
    if (!isString) {
        precision = std::min(precision, kMaximumPadding);
    }

    switch (*argument_) {
        case Argument::None:
            break;
        case Argument::Int:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, int));
            break;
        case Argument::Long:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, long));
            break;
        case Argument::LongLong:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, long long));
            break;
        case Argument::IntMax:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, intmax_t));
            break;
        case Argument::SignedSize:
            appendValue(text, width, leftAligned, precision,
                        va_arg(*arguments, std::make_signed_t<size_t>));
            break;
        case Argument::PointerDifference:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, ptrdiff_t));
            break;
        case Argument::UnsignedInt:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, unsigned int));
            break;
        case Argument::UnsignedLong:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, unsigned long));
            break;
        case Argument::UnsignedLongLong:
            appendValue(text, width, leftAligned, precision,
                        va_arg(*arguments, unsigned long long));
            break;
        case Argument::UnsignedIntMax:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, uintmax_t));
            break;
        case Argument::Size:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, size_t));
            break;
        case Argument::UnsignedPointerDifference:
            appendValue(text, width, leftAligned, precision,
                        va_arg(*arguments, std::make_unsigned_t<ptrdiff_t>));
            break;
        case Argument::WideCharacter:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, wint_t));
            break;
        case Argument::Double:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, double));
            break;
        case Argument::LongDouble:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, long double));
            break;
        case Argument::String:
        case Argument::Object: {
            const char* string = va_arg(*arguments, const char*);
            appendValue(text, width, leftAligned, precision, string != nullptr ? string : "(null)");
            break;
        }
        case Argument::WideString: {
            const wchar_t* string = va_arg(*arguments, const wchar_t*);
            appendValue(text, width, leftAligned, precision,
                        string != nullptr ? string : L"(null)");
            break;
        }
        case Argument::Pointer:
            appendValue(text, width, leftAligned, precision, va_arg(*arguments, void*));
            break;
        case Argument::Ignored:
            static_cast<void>(va_arg(*arguments, void*));
            break;
    }
}

}  // namespace kelvane
