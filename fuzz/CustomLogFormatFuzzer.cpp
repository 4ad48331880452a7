// Fuzzes the message that customLog forms on the caller's thread: a printf-style format with the
// values it names, repaired to UTF-8. The fuzzer picks the format; the values are taken from the
// rest of the input, one of the type each conversion names, as a caller passes them. Checks:
//   - nothing crashes and no sanitizer reports, whatever the format;
//   - the message is well-formed UTF-8;
//   - where the format is one that printf itself reads the same way (every conversion
//     well-formed, no padding beyond the cap), the text is exactly what vsnprintf gives.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/CustomLogFormat.h"
#include "log/FormatConversion.h"
#include "platform/foundation/NSString.h"

namespace kelvane {

namespace {

constexpr std::size_t kMostValues = 4;
constexpr int kMostPadding = 65535;  // the cap on widths and precisions

// What one argument is passed as. Types that travel alike (all 64-bit integers, all pointers to
// narrow strings or to anything) share one kind.
enum class Kind { Int, LongLong, Double, LongDouble, String, WideString };

struct Value {
    Kind kind;
    int i = 0;
    long long ll = 0;
    double d = 0;
    long double ld = 0;
};

const wchar_t kWide[] = L"wide";

struct Conversion {
    std::vector<Kind> kinds;  // the arguments it takes, in order
    std::string reference;    // the same conversion as printf writes it; empty: none
    bool comparable = true;
};

// What the well-formed conversion `text` ("%-*.3lld") takes, judged by its length modifier and
// conversion character. None for a conversion character this fuzzer does not know.
std::optional<Conversion> conversionOf(std::string_view text) {
    Conversion conversion;
    const char character = text.back();
    std::string_view body = text.substr(0, text.size() - 1);
    std::string_view length;
    for (std::string_view candidate : {"hh", "ll", "h", "l", "j", "z", "t", "L"}) {
        if (body.ends_with(candidate)) {
            length = candidate;
            break;
        }
    }
    for (char c : body) {
        if (c == '*') {
            conversion.kinds.push_back(Kind::Int);
        }
    }
    const bool wide = length == "l";
    const bool eightBytes =
        length == "l" || length == "ll" || length == "j" || length == "z" || length == "t";
    conversion.reference = std::string(text);
    switch (character) {
        case '%':
            return conversion;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            conversion.kinds.push_back(eightBytes ? Kind::LongLong : Kind::Int);
            return conversion;
        case 'c':
            conversion.kinds.push_back(Kind::Int);
            return conversion;
        case 's':
            conversion.kinds.push_back(wide ? Kind::WideString : Kind::String);
            return conversion;
        case '@':
            conversion.kinds.push_back(Kind::String);
            conversion.reference.back() = 's';
            return conversion;
        case 'p':
            conversion.kinds.push_back(Kind::String);
            return conversion;
        case 'n':
            // Never writes: for printf, a string shown with no characters takes its place.
            conversion.kinds.push_back(Kind::String);
            conversion.reference = "%.0s";
            conversion.comparable = conversion.kinds.size() == 1;
            return conversion;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            conversion.kinds.push_back(length == "L" ? Kind::LongDouble : Kind::Double);
            return conversion;
        default:
            return std::nullopt;
    }
}

// Any run of digits beyond the cap, where the library and printf pad differently.
bool asksForMorePaddingThanTheCap(std::string_view text) {
    long run = 0;
    for (char c : text) {
        run = c >= '0' && c <= '9' ? std::min(run * 10 + (c - '0'), 1000000L) : 0;
        if (run > kMostPadding) {
            return true;
        }
    }
    return false;
}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"
struct Formatted {
    std::string text;
    std::optional<std::string> printed;  // what vsnprintf gives for the reference format
};

std::string customFormat(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    std::string text = customLogMessage(pattern, arguments);
    va_end(arguments);
    return text;
}

template <typename... Args>
Formatted format(const char* pattern, const char* reference, std::span<const Value> rest,
                 const std::vector<std::string>& strings, Args... arguments) {
    if (rest.empty()) {
        Formatted result{customFormat(pattern, arguments...), std::nullopt};
        if (reference != nullptr) {
            const int size = std::snprintf(nullptr, 0, reference, arguments...);
            if (size >= 0) {
                std::string printed(static_cast<std::size_t>(size) + 1, '\0');
                std::snprintf(printed.data(), printed.size(), reference, arguments...);
                printed.pop_back();
                result.printed = std::move(printed);
            }
        }
        return result;
    }
    if constexpr (sizeof...(Args) < kMostValues) {
        const Value& value = rest.front();
        const auto next = rest.subspan(1);
        const char* string = strings[sizeof...(Args)].c_str();
        switch (value.kind) {
            case Kind::Int:
                return format(pattern, reference, next, strings, arguments..., value.i);
            case Kind::LongLong:
                return format(pattern, reference, next, strings, arguments..., value.ll);
            case Kind::Double:
                return format(pattern, reference, next, strings, arguments..., value.d);
            case Kind::LongDouble:
                return format(pattern, reference, next, strings, arguments..., value.ld);
            case Kind::String:
                return format(pattern, reference, next, strings, arguments..., string);
            case Kind::WideString:
                return format(pattern, reference, next, strings, arguments..., kWide);
        }
    }
    std::abort();
}
#pragma clang diagnostic pop

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string pattern = input.ConsumeRandomLengthString(512);
    pattern.resize(std::char_traits<char>::length(pattern.c_str()));  // as a C string sees it

    // Walk the format as the formatter does, gathering the arguments each conversion takes.
    std::vector<Kind> kinds;
    std::string reference;
    bool comparable = true;
    for (std::size_t index = 0; index < pattern.size();) {
        const std::size_t percent = pattern.find('%', index);
        if (percent == std::string::npos) {
            reference += pattern.substr(index);
            break;
        }
        reference += pattern.substr(index, percent - index);
        const FormatConversion parsed = FormatConversion::parse(pattern, percent);
        const std::string_view text =
            std::string_view(pattern).substr(percent, parsed.end() - percent);
        if (!parsed.wellFormed()) {
            comparable = false;  // copied literally, where printf may read it otherwise
        } else {
            std::optional<Conversion> conversion = conversionOf(text);
            if (!conversion) {
                std::abort();  // the formatter accepts a conversion printf does not know
            }
            kinds.insert(kinds.end(), conversion->kinds.begin(), conversion->kinds.end());
            reference += conversion->reference;
            comparable =
                comparable && conversion->comparable && !asksForMorePaddingThanTheCap(text);
        }
        index = parsed.end();
    }
    if (kinds.size() > kMostValues) {
        return 0;
    }

    std::vector<Value> values;
    std::vector<std::string> strings(kMostValues);
    for (std::size_t slot = 0; slot < kinds.size(); ++slot) {
        Value value{kinds[slot]};
        switch (value.kind) {
            case Kind::Int:
                // Also a width or precision taken from the arguments: kept within the cap.
                value.i = input.ConsumeIntegralInRange(-2 * kMostPadding, 2 * kMostPadding);
                if (value.i > kMostPadding || value.i < -kMostPadding) {
                    comparable = false;
                }
                break;
            case Kind::LongLong:
                value.ll = input.ConsumeIntegral<long long>();
                break;
            case Kind::Double:
                value.d = input.ConsumeFloatingPoint<double>();
                break;
            case Kind::LongDouble:
                value.ld = input.ConsumeFloatingPoint<double>();
                break;
            case Kind::String:
                strings[slot] = input.ConsumeRandomLengthString(64);
                break;
            case Kind::WideString:
                break;
        }
        values.push_back(value);
    }

    const Formatted formatted =
        format(pattern.c_str(), comparable ? reference.c_str() : nullptr, values, strings);
    // What customLog hands to the log queue.
    const std::string message = replacingInvalidUTF8(formatted.text);
    if (replacingInvalidUTF8(message) != message) {
        std::abort();  // the repaired message is not well-formed UTF-8
    }
    if (formatted.printed && *formatted.printed != formatted.text) {
        std::fprintf(stderr, "format \"%s\"\nformatted \"%s\"\nprintf   \"%s\"\n", pattern.c_str(),
                     formatted.text.c_str(), formatted.printed->c_str());
        std::abort();
    }
    return 0;
}

}  // namespace kelvane
