#include "log/CustomLogFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace kelvane {

namespace {

// It carries no printf format attribute, unlike printfString, so the compiler accepts "%@" and the
// malformed formats that the tests need.
std::string customFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = customLogMessage(format, arguments);
    va_end(arguments);
    return text;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What the C library's own formatting gives; the compiler checks the format against the values.
__attribute__((format(printf, 1, 2))) std::string printfString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf uses up the va_list it is given, so the measuring pass works on a copy and leaves
    // the original for the real one.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    // The extra byte is for the terminating zero that vsnprintf writes; the resize below drops it
    // again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}

// The arguments are expanded twice, so they must have no side effects.
#define EXPECT_LIKE_PRINTF(format, ...) \
    EXPECT_EQ(customFormat(format, __VA_ARGS__), printfString(format, __VA_ARGS__))

TEST(CustomLogMessage, IntegerConversionsMatchPrintf) {
    EXPECT_LIKE_PRINTF("%d|%i", INT_MIN, INT_MAX);
    EXPECT_LIKE_PRINTF("[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42);
    // The precision sets the least number of digits: 7 becomes "007", -7 becomes "-007" padded to
    // eight characters, and 0 with precision 0 gives no digits at all.
    EXPECT_LIKE_PRINTF("%.3d|%8.3d|%.0d", 7, -7, 0);
    // Values are cut to the named size: 300 becomes 44 as a char, and 70000 becomes 4464 as a
    // short.
    EXPECT_LIKE_PRINTF("%hhd %hd %hhu %hu", 300, 70000, 300, 70000);
    EXPECT_LIKE_PRINTF("%ld %lld %jd %zd %td", LONG_MIN, LLONG_MIN, INTMAX_MIN,
                       static_cast<ssize_t>(-5), static_cast<ptrdiff_t>(-6));
    EXPECT_LIKE_PRINTF("%u %lu %llu %ju %zu", UINT_MAX, ULONG_MAX, ULLONG_MAX, UINTMAX_MAX,
                       SIZE_MAX);
    EXPECT_LIKE_PRINTF("%o %#o %x %#x %X %#X %#lx %hhx", 8u, 8u, 255u, 255u, 255u, 255u,
                       0xdeadbeefUL, 0x1ffu);
}

TEST(CustomLogMessage, FloatingConversionsMatchPrintf) {
    EXPECT_LIKE_PRINTF("%f %F %e %E %g %G %a %A", 3.14159, 2.5, 12345.678, 0.000123, 1e-5, 1e20,
                       1.0, 0.5);
    EXPECT_LIKE_PRINTF("[%10.3f][%-10.2e][%+.0f][%#.0f][%010.4g]", 3.14159, -2.5, 2.5, 3.0,
                       -0.001234);
    EXPECT_LIKE_PRINTF("%f %F %e %g", kInfinity, -kInfinity, std::nan(""), -0.0);
    // An "L" value must be fetched as a long double, or it and those after it are misread. Where
    // long double is the wider type, 1e600 would become infinite if it passed through a double.
    EXPECT_LIKE_PRINTF("%lf %Lf %Le %.20Lg", 1.5, 1.25L, 1e300L * 1e300L, 1.0L / 3);
    // 301 digits, the point and 400 decimals make 702 characters, from a format that gives no hint
    // of the 301.
    EXPECT_LIKE_PRINTF("%.400f", 1e300);
}

TEST(CustomLogMessage, CharacterStringAndPointerConversionsMatchPrintf) {
    int variable = 0;
    EXPECT_LIKE_PRINTF("%c%c|%5c|%-3c|", 'o', 'k', 'x', 'y');
    EXPECT_LIKE_PRINTF("%s|%.3s|%10.2s|%-6s|", "text", "abcdef", "abcdef", "ab");
    EXPECT_LIKE_PRINTF("%lc|%ls|%5ls", static_cast<wint_t>(L'w'), L"wide", L"ab");
    // The text for a null pointer is up to the C library, so it is compared with printf's and not
    // spelled out.
    EXPECT_LIKE_PRINTF("%p|%20p", static_cast<void*>(&variable), static_cast<void*>(nullptr));
    EXPECT_LIKE_PRINTF("100%% %s", "sure");
}

TEST(CustomLogMessage, TakesWidthAndPrecisionFromTheArguments) {
    // A negative width from an argument means left alignment: -6 with 42 gives "42" and four
    // spaces.
    EXPECT_LIKE_PRINTF("[%*d][%-*d][%*d]", 6, 42, 6, 42, -6, 42);
    // A negative precision counts as none, so -1 gives the usual six decimals, 3.141590.
    EXPECT_LIKE_PRINTF("[%.*f][%.*f][%*.*s]", 2, 3.14159, -1, 3.14159, 8, 3, "abcdef");
    EXPECT_LIKE_PRINTF("%.*s|%d", 4, "truncated", 9);
}

TEST(CustomLogMessage, ObjectPlaceholderTakesAString) {
    EXPECT_EQ(customFormat("%@ - %@\n", "2026-12-22 15:24:13", "Deleted: /a/b"),
              "2026-12-22 15:24:13 - Deleted: /a/b\n");
    EXPECT_EQ(customFormat("Failed to delete %@: %@", "/x", "Could not remove."),
              "Failed to delete /x: Could not remove.");
    // Width, the minus flag and precision act on "%@" as they do on "%s".
    EXPECT_EQ(customFormat("[%6@][%-6@][%.2@]", "ab", "ab", "abc"), "[    ab][ab    ][ab]");
    EXPECT_EQ(
        customFormat("%@|%s", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)),
        "(null)|(null)");
    EXPECT_EQ(customFormat("%@ %d %@", "a", 5, "b"), "a 5 b");
}

TEST(CustomLogMessage, TextWithoutConversionsStandsAsItIs) {
    EXPECT_EQ(customFormat("AppGroup does not exist."), "AppGroup does not exist.");
    EXPECT_EQ(customFormat(""), "");
    EXPECT_EQ(customFormat("line one\nline two \xC3\xA9"), "line one\nline two \xC3\xA9");
}

TEST(CustomLogMessage, LongResultsAreWhole) {
    // Longer than the 65535 limit tested further down: that limit bounds padding, not the text of
    // an argument.
    const std::string longText(100000, 'x');
    const std::string result = customFormat("<%@>%d", longText.c_str(), 7);
    EXPECT_EQ(result, "<" + longText + ">7");
    EXPECT_EQ(customFormat("%300d", 1).size(), 300u);
}

TEST(CustomLogMessage, CountConversionWritesNothingAndKeepsTheArgumentsInStep) {
    int written = -1;
    signed char small = -1;
    // The two pointers must be taken from the list though nothing is stored through them;
    // otherwise "%d" would read a pointer in place of 7.
    EXPECT_EQ(customFormat("ab%ncd%hhn|%d", &written, &small, 7), "abcd|7");
    EXPECT_EQ(written, -1);
    EXPECT_EQ(small, -1);
}

TEST(CustomLogMessage, BoundsThePaddingOfOneConversion) {
    EXPECT_EQ(customFormat("%100000d", 1).size(), 65535u);
    // The limit holds for a width from an argument as well as for one written in the format.
    EXPECT_EQ(customFormat("%*d", INT_MAX, 1).size(), 65535u);
    // INT_MIN asks for left alignment, but its positive counterpart does not fit in an int. The
    // result is 65535 characters for the number and one for the bar.
    EXPECT_EQ(customFormat("%-*d|", INT_MIN, 1).size(), 65536u);
    // The precision is too large for an int; it must end at the limit rather than wrap round to
    // some other value.
    EXPECT_EQ(customFormat("%.99999999999d", 1).size(), 65535u);
    // A string's precision only limits it.
    EXPECT_EQ(customFormat("%.99999999999s", "abc"), "abc");
}

struct MalformedCase {
    const char* format;
    const char* expected;
};

class MalformedConversion : public ::testing::TestWithParam<MalformedCase> {};

// The trailing "%d" shows that the malformed conversion took no argument: 42 goes to it.
TEST_P(MalformedConversion, IsCopiedLiterallyWithoutTakingAnArgument) {
    // The bar also ends formats that lack a conversion letter: "%-08.3" becomes "%-08.3|%d", where
    // "|" is no conversion, so the start is copied and "%d" prints 42.
    const std::string format = std::string(GetParam().format) + "|%d";
    EXPECT_EQ(customFormat(format.c_str(), 42), std::string(GetParam().expected) + "|42");
}

// The formats with "*" matter most: the star may take its argument only once the whole conversion
// is known to be valid, or 42 would be gone before "%d". The rest are mostly length modifiers that
// do not fit their letter.
INSTANTIATE_TEST_SUITE_P(
    Formats, MalformedConversion,
    ::testing::Values(MalformedCase{"%y", "%y"}, MalformedCase{"%*y", "%*y"},
                      MalformedCase{"%.*q", "%.*q"}, MalformedCase{"%-08.3", "%-08.3"},
                      MalformedCase{"%Ld", "%Ld"}, MalformedCase{"%hf", "%hf"},
                      MalformedCase{"%llf", "%llf"}, MalformedCase{"%hhhd", "%hhhd"},
                      MalformedCase{"%lp", "%lp"}, MalformedCase{"%l@", "%l@"},
                      MalformedCase{"%hs", "%hs"}, MalformedCase{"%Ln", "%Ln"},
                      MalformedCase{"%1$s", "%1$s"}, MalformedCase{"%5%", "%5%"},
                      MalformedCase{"%\xC3\xA9", "%\xC3\xA9"}));

TEST(CustomLogMessage, ConversionCutOffByTheEndIsCopiedLiterally) {
    // No arguments are passed, so a "*" in a cut-off conversion must not make the formatter read
    // one.
    for (const char* format : {"%", "100%", "%-", "%5", "%*", "%.", "%.*", "%ll", "%#0+ -"}) {
        EXPECT_EQ(customFormat(format), format) << format;
    }
}

TEST(CustomLogMessage, MalformedConversionLetsTheNextOneWork) {
    // A percent sign inside a malformed conversion starts a new one: "% " is copied and "%d"
    // prints 5. In the next format "%5" is copied and the 5 follows it, giving "%55".
    EXPECT_EQ(customFormat("% %d", 5), "% 5");
    EXPECT_EQ(customFormat("%5%d", 5), "%55");
}

TEST(CustomLogMessage, ANullFormatGivesNoText) {
    EXPECT_EQ(customFormat(nullptr), "");
}

}  // namespace

}  // namespace kelvane
