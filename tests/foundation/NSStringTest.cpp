/*
 * Checks two text functions: one fills a format string, with %@ standing for a string, and the
 * other makes any bytes valid UTF-8. Both run from tables of named cases. The format table stores
 * text that is already formatted, so its test merely compares, while the UTF-8 table stores raw
 * input and its test makes the call.
 */
#include "platform/foundation/NSString.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace kelvane {

namespace {

struct FormatCase {
    const char* name;
    // Holds the result of the call, not the format and its values: those differ in number and type
    // from case to case, so one test body could not pass them on.
    std::string formatted;
    std::string expected;
};

void PrintTo(const FormatCase& format, std::ostream* stream) {
    *stream << format.name;
}

class StringWithFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StringWithFormat, FormsTheTextOfItsValues) {
    EXPECT_EQ(GetParam().formatted, GetParam().expected);
}

const std::string kFolder = "/a/group.zemry.varth";

INSTANTIATE_TEST_SUITE_P(
    Formats, StringWithFormat,
    ::testing::Values(
        FormatCase{"Plain", stringWithFormat("AppGroup does not exist."),
                   "AppGroup does not exist."},
        FormatCase{"Empty", stringWithFormat(""), ""},
        FormatCase{"Strings",
                   stringWithFormat("Failed to create directory %@: %@", kFolder,
                                    std::string("Could not create it.")),
                   "Failed to create directory /a/group.zemry.varth: Could not create it."},
        // A value is never taken for a format.
        FormatCase{"StringHoldingConversions",
                   stringWithFormat("%@.txt", std::string("100% %d %@")), "100% %d %@.txt"},
        FormatCase{"NonAscii", stringWithFormat("%@ \u25BE", std::string("104.9 MB")),
                   "104.9 MB \u25BE"},
        FormatCase{"Integers",
                   stringWithFormat("%d %i %u %x %X %ld %lu %lld %llu", -1, 2, 3u, 255u, 255u, -4L,
                                    5UL, -6LL, 7ULL),
                   "-1 2 3 ff FF -4 5 -6 7"},
        FormatCase{"WidthAndFlags", stringWithFormat("[%03d][%5d][%-5d]", 7, 42, 42),
                   "[007][   42][42   ]"},
        FormatCase{"Percent", stringWithFormat("100%% %@", std::string("sure")), "100% sure"}),
    CaseName());

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo(const Utf8Case& utf8, std::ostream* stream) {
    *stream << utf8.name;
}

class ReplacingInvalidUTF8 : public ::testing::TestWithParam<Utf8Case> {};

// Replacement goes byte by byte, not sequence by sequence: "ok" followed by the first two bytes of
// a three-byte character gives "ok" and two replacements.
TEST_P(ReplacingInvalidUTF8, ReplacesEachStrayByte) {
    EXPECT_EQ(replacingInvalidUTF8(GetParam().input), GetParam().expected);
}

// U+FFFD, the Unicode replacement character, in UTF-8. It takes three bytes, so the output can be
// longer than the input.
const std::string kReplacement = "\xEF\xBF\xBD";

// Valid sequences next to each limit pass unchanged, while overlong forms, surrogates and values
// above U+10FFFF are replaced though their bytes have the right shape. After a bad byte, reading
// resumes at the very next one: in C3 C3 A9 the first C3 is replaced and C3 A9 is kept. The "nul"
// case passes its length, as a plain literal would end at the zero byte. A letter right after a
// hex escape must not be a hex digit, or it would join the escape; z is not one.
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
    CaseName());

}  // namespace

}  // namespace kelvane
