#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What the C library's own formatting gives; the compiler checks the format against the values.
__attribute__((format(printf, 1, 2))) std::string printfString(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}

#define EXPECT_LIKE_PRINTF(format, ...) \
    EXPECT_EQ(stringWithFormat(format, __VA_ARGS__), printfString(format, __VA_ARGS__))

TEST(StringWithFormat, IntegerConversionsMatchPrintf) {
    EXPECT_LIKE_PRINTF("%d|%i", INT_MIN, INT_MAX);
    EXPECT_LIKE_PRINTF("[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42);
    EXPECT_LIKE_PRINTF("%.3d|%8.3d|%.0d", 7, -7, 0);
    EXPECT_LIKE_PRINTF("%hhd %hd %hhu %hu", 300, 70000, 300, 70000);
    EXPECT_LIKE_PRINTF("%ld %lld %jd %zd %td", LONG_MIN, LLONG_MIN, INTMAX_MIN,
                       static_cast<ssize_t>(-5), static_cast<ptrdiff_t>(-6));
    EXPECT_LIKE_PRINTF("%u %lu %llu %ju %zu", UINT_MAX, ULONG_MAX, ULLONG_MAX, UINTMAX_MAX,
                       SIZE_MAX);
    EXPECT_LIKE_PRINTF("%o %#o %x %#x %X %#X %#lx %hhx", 8u, 8u, 255u, 255u, 255u, 255u,
                       0xdeadbeefUL, 0x1ffu);
}

TEST(StringWithFormat, FloatingConversionsMatchPrintf) {
    EXPECT_LIKE_PRINTF("%f %F %e %E %g %G %a %A", 3.14159, 2.5, 12345.678, 0.000123, 1e-5, 1e20,
                       1.0, 0.5);
    EXPECT_LIKE_PRINTF("[%10.3f][%-10.2e][%+.0f][%#.0f][%010.4g]", 3.14159, -2.5, 2.5, 3.0,
                       -0.001234);
    EXPECT_LIKE_PRINTF("%f %F %e %g", kInfinity, -kInfinity, std::nan(""), -0.0);
    EXPECT_LIKE_PRINTF("%lf %Lf %Le %.20Lg", 1.5, 1.25L, 1e300L * 1e300L, 1.0L / 3);
    EXPECT_LIKE_PRINTF("%.400f", 1e300);
}

TEST(StringWithFormat, CharacterStringAndPointerConversionsMatchPrintf) {
    int variable = 0;
    EXPECT_LIKE_PRINTF("%c%c|%5c|%-3c|", 'o', 'k', 'x', 'y');
    EXPECT_LIKE_PRINTF("%s|%.3s|%10.2s|%-6s|", "text", "abcdef", "abcdef", "ab");
    EXPECT_LIKE_PRINTF("%lc|%ls|%5ls", static_cast<wint_t>(L'w'), L"wide", L"ab");
    EXPECT_LIKE_PRINTF("%p|%20p", static_cast<void*>(&variable), static_cast<void*>(nullptr));
    EXPECT_LIKE_PRINTF("100%% %s", "sure");
}

TEST(StringWithFormat, TakesWidthAndPrecisionFromTheArguments) {
    EXPECT_LIKE_PRINTF("[%*d][%-*d][%*d]", 6, 42, 6, 42, -6, 42);
    EXPECT_LIKE_PRINTF("[%.*f][%.*f][%*.*s]", 2, 3.14159, -1, 3.14159, 8, 3, "abcdef");
    EXPECT_LIKE_PRINTF("%.*s|%d", 4, "truncated", 9);
}

TEST(StringWithFormat, ObjectPlaceholderTakesAString) {
    EXPECT_EQ(stringWithFormat("%@ - %@\n", "2026-12-22 15:24:13", "Deleted: /a/b"),
              "2026-12-22 15:24:13 - Deleted: /a/b\n");
    EXPECT_EQ(stringWithFormat("Failed to delete %@: %@", "/x", "Could not remove."),
              "Failed to delete /x: Could not remove.");
    EXPECT_EQ(stringWithFormat("[%6@][%-6@][%.2@]", "ab", "ab", "abc"), "[    ab][ab    ][ab]");
    EXPECT_EQ(stringWithFormat("%@|%s", static_cast<const char*>(nullptr),
                               static_cast<const char*>(nullptr)),
              "(null)|(null)");
    EXPECT_EQ(stringWithFormat("%@ %d %@", "a", 5, "b"), "a 5 b");
}

TEST(StringWithFormat, TextWithoutConversionsStandsAsItIs) {
    EXPECT_EQ(stringWithFormat("AppGroup does not exist."), "AppGroup does not exist.");
    EXPECT_EQ(stringWithFormat(""), "");
    EXPECT_EQ(stringWithFormat("line one\nline two \xC3\xA9"), "line one\nline two \xC3\xA9");
}

TEST(StringWithFormat, LongResultsAreWhole) {
    const std::string longText(100000, 'x');
    const std::string result = stringWithFormat("<%@>%d", longText.c_str(), 7);
    EXPECT_EQ(result, "<" + longText + ">7");
    EXPECT_EQ(stringWithFormat("%300d", 1).size(), 300u);
}

TEST(StringWithFormat, CountConversionWritesNothingAndKeepsTheArgumentsInStep) {
    int written = -1;
    signed char small = -1;
    EXPECT_EQ(stringWithFormat("ab%ncd%hhn|%d", &written, &small, 7), "abcd|7");
    EXPECT_EQ(written, -1);
    EXPECT_EQ(small, -1);
}

TEST(StringWithFormat, BoundsThePaddingOfOneConversion) {
    EXPECT_EQ(stringWithFormat("%100000d", 1).size(), 65535u);
    EXPECT_EQ(stringWithFormat("%*d", INT_MAX, 1).size(), 65535u);
    EXPECT_EQ(stringWithFormat("%-*d|", INT_MIN, 1).size(), 65536u);
    EXPECT_EQ(stringWithFormat("%.99999999999d", 1).size(), 65535u);
    // A string's precision only limits it.
    EXPECT_EQ(stringWithFormat("%.99999999999s", "abc"), "abc");
}

struct MalformedCase {
    const char* format;
    const char* expected;
};

class MalformedConversion : public ::testing::TestWithParam<MalformedCase> {};

// The trailing "%d" shows that the malformed conversion took no argument: 42 goes to it.
TEST_P(MalformedConversion, IsCopiedLiterallyWithoutTakingAnArgument) {
    const std::string format = std::string(GetParam().format) + "|%d";
    EXPECT_EQ(stringWithFormat(format.c_str(), 42), std::string(GetParam().expected) + "|42");
}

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

TEST(StringWithFormat, ConversionCutOffByTheEndIsCopiedLiterally) {
    for (const char* format : {"%", "100%", "%-", "%5", "%*", "%.", "%.*", "%ll", "%#0+ -"}) {
        EXPECT_EQ(stringWithFormat(format), format) << format;
    }
}

TEST(StringWithFormat, MalformedConversionLetsTheNextOneWork) {
    EXPECT_EQ(stringWithFormat("% %d", 5), "% 5");
    EXPECT_EQ(stringWithFormat("%5%d", 5), "%55");
}

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Utf8Case& utf8, std::ostream* stream) {
    *stream << utf8.name;
}

class ReplacingInvalidUTF8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ReplacingInvalidUTF8, ReplacesEachStrayByte) {
    EXPECT_EQ(replacingInvalidUTF8(GetParam().input), GetParam().expected);
}

const std::string kReplacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReplacingInvalidUTF8,
    ::testing::Values(
        Utf8Case{"ascii", "plain text\n", "plain text\n"},
        Utf8Case{"nul", std::string("a\0b", 3), std::string("a\0b", 3)},
        Utf8Case{"twoByte", "\xC3\xA9", "\xC3\xA9"},
        Utf8Case{"threeByte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        Utf8Case{"lastBeforeSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        Utf8Case{"firstAfterSurrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
        Utf8Case{"fourByte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Utf8Case{"highest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"strayContinuation", "a\x80z", "a" + kReplacement + "z"},
        Utf8Case{"invalidByte", "\xFF\xFE", kReplacement + kReplacement},
        Utf8Case{"overlongTwoByte", "\xC0\xAF", kReplacement + kReplacement},
        Utf8Case{"overlongThreeByte", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
        Utf8Case{"overlongFourByte", "\xF0\x8F\xBF\xBF",
                 kReplacement + kReplacement + kReplacement + kReplacement},
        Utf8Case{"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        Utf8Case{"aboveHighest", "\xF4\x90\x80\x80",
                 kReplacement + kReplacement + kReplacement + kReplacement},
        Utf8Case{"leadAboveF4", "\xF5\x80", kReplacement + kReplacement},
        Utf8Case{"cutOffAtEnd", "ok\xE2\x82", "ok" + kReplacement + kReplacement},
        Utf8Case{"cutOffBeforeAscii", "\xF0\x9F\x98z",
                 kReplacement + kReplacement + kReplacement + "z"},
        Utf8Case{"validAfterInvalid", "\xC3\xC3\xA9", kReplacement + "\xC3\xA9"}),
    [](const ::testing::TestParamInfo<Utf8Case>& utf8) { return utf8.param.name; });

class StringWithContentsOfFile : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
};

TEST_F(StringWithContentsOfFile, ReadsTheWholeFile) {
    std::string text;
    for (int line = 0; line < 20000; ++line) {
        text += "2026-12-22 15:24:13 - Deleted: caf\xC3\xA9 " + std::to_string(line) + "\n";
    }
    filetree::writeText(folder_ / "log.txt", text);
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "log.txt"), text);
}

TEST_F(StringWithContentsOfFile, ReadsAnEmptyFileAsEmptyText) {
    filetree::writeText(folder_ / "empty.txt", "");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "empty.txt"), "");
}

TEST_F(StringWithContentsOfFile, RefusesBytesThatAreNotUTF8) {
    filetree::writeText(folder_ / "bad.txt", "good line\nbad \xFF line\n");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "bad.txt"), std::nullopt);
    filetree::writeText(folder_ / "cut.txt", "ends inside a character \xE2\x82");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "cut.txt"), std::nullopt);
}

TEST_F(StringWithContentsOfFile, FailsOnAMissingFileAFolderOrADevice) {
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "missing.txt"), std::nullopt);
    EXPECT_EQ(stringWithContentsOfFile(folder_.path()), std::nullopt);
    filetree::makeLink(folder_ / "zero", "/dev/zero");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "zero"), std::nullopt);
    EXPECT_EQ(stringWithContentsOfFile("/dev/null"), std::nullopt);
}

TEST_F(StringWithContentsOfFile, ReadsThroughALinkToAFile) {
    filetree::writeText(folder_ / "log.txt", "a line\n");
    filetree::makeLink(folder_ / "link", folder_ / "log.txt");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "link"), "a line\n");
}

// Files such as a process's page map report no size and yet give data without end; the read
// stops at the size reported when the file was opened.
TEST_F(StringWithContentsOfFile, ReadsNoFurtherThanTheSizeTheFileReports) {
    filetree::makeLink(folder_ / "status", "/proc/self/status");
    EXPECT_EQ(stringWithContentsOfFile(folder_ / "status"), "");
}

}  // namespace
