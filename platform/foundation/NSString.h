#pragma once

// String services: formatting as NSString formats (typed: "%@" takes a string) and UTF-8
// repair.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelvane::inline platform {

// One value that a format names, as the formatter takes it.
struct NSFormatArgument {
    enum class Kind { String, Signed, Unsigned };

    NSFormatArgument(const std::string& text) : kind(Kind::String), string(&text) {}
    template <typename Integer>
    requires std::is_integral_v<Integer> NSFormatArgument(Integer value)
        : kind(std::is_signed_v<Integer> ? Kind::Signed : Kind::Unsigned),
          signedValue(static_cast<long long>(value)),
          unsignedValue(static_cast<unsigned long long>(value)) {}

    Kind kind;
    const std::string* string = nullptr;
    long long signedValue = 0;
    unsigned long long unsignedValue = 0;
};

namespace nsformat {

// What a conversion takes, or what a value is.
enum class Kind { String, Int, UnsignedInt, Long, UnsignedLong, LongLong, UnsignedLongLong, None };

template <typename Value>
consteval Kind kindOf() {
    if constexpr (std::is_same_v<Value, std::string>) {
        return Kind::String;
    } else if constexpr (std::is_same_v<Value, int>) {
        return Kind::Int;
    } else if constexpr (std::is_same_v<Value, unsigned>) {
        return Kind::UnsignedInt;
    } else if constexpr (std::is_same_v<Value, long>) {
        return Kind::Long;
    } else if constexpr (std::is_same_v<Value, unsigned long>) {
        return Kind::UnsignedLong;
    } else if constexpr (std::is_same_v<Value, long long>) {
        return Kind::LongLong;
    } else if constexpr (std::is_same_v<Value, unsigned long long>) {
        return Kind::UnsignedLongLong;
    } else {
        return Kind::None;
    }
}

// "%@" takes a std::string; "%d" and "%i" an int, "%u", "%x" and "%X" an unsigned int, with "l"
// or "ll" before them a long or long long of that sign. None for any other conversion.
consteval Kind kindTaken(std::string_view length, char conversion) {
    if (conversion == '@') {
        return length.empty() ? Kind::String : Kind::None;
    }
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (!isSigned && conversion != 'u' && conversion != 'x' && conversion != 'X') {
        return Kind::None;
    }
    if (length.empty()) {
        return isSigned ? Kind::Int : Kind::UnsignedInt;
    }
    if (length == "l") {
        return isSigned ? Kind::Long : Kind::UnsignedLong;
    }
    if (length == "ll") {
        return isSigned ? Kind::LongLong : Kind::UnsignedLongLong;
    }
    return Kind::None;
}

// Called only when a format does not fit its values: formats are checked while compiling, where
// calling this function is an error that names it.
void theFormatDoesNotFitItsValues();

}  // namespace nsformat

// A format for stringWithFormat and NSLog, checked against the types of its values while
// compiling. Conversions: "%@" (a std::string); "%d", "%i", "%u", "%x", "%X" with an optional
// "0" or "-" flag, a width and an "l" or "ll" length; "%%" for a percent sign.
template <typename... Values>
class NSStringFormat {
  public:
    template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    consteval NSStringFormat(const Text& format) : format_(format) { check(); }

    std::string_view view() const { return format_; }

  private:
    consteval void check() const {
        // One more than there are values, so that the list is never empty.
        constexpr nsformat::Kind kinds[] = {nsformat::kindOf<Values>()..., nsformat::Kind::None};
        constexpr std::size_t count = sizeof...(Values);
        std::size_t taken = 0;
        for (std::size_t i = 0; i < format_.size(); ++i) {
            if (format_[i] != '%') {
                continue;
            }
            if (++i < format_.size() && format_[i] == '%') {
                continue;
            }
            while (i < format_.size() && (format_[i] == '0' || format_[i] == '-')) {
                ++i;
            }
            while (i < format_.size() && format_[i] >= '0' && format_[i] <= '9') {
                ++i;
            }
            const std::size_t lengthStart = i;
            while (i < format_.size() && format_[i] == 'l') {
                ++i;
            }
            if (i >= format_.size() || taken >= count ||
                nsformat::kindTaken(format_.substr(lengthStart, i - lengthStart), format_[i]) !=
                    kinds[taken]) {
                nsformat::theFormatDoesNotFitItsValues();
            }
            ++taken;
        }
        if (taken != count) {
            nsformat::theFormatDoesNotFitItsValues();
        }
    }

    std::string_view format_;
};

// The text of a checked format with its values.
std::string stringWithFormatArguments(std::string_view format,
                                      std::initializer_list<NSFormatArgument> arguments);

// [NSString stringWithFormat:]: the text formed from `format` and the values that it names.
template <typename... Values>
std::string stringWithFormat(NSStringFormat<std::type_identity_t<Values>...> format,
                             const Values&... values) {
    return stringWithFormatArguments(format.view(), {NSFormatArgument(values)...});
}

// The text with each byte that is not part of a well-formed UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are not) replaced by U+FFFD.
// Well-formed text is handed back as it came, without a second copy.
std::string replacingInvalidUTF8(std::string text);

}  // namespace kelvane::inline platform
