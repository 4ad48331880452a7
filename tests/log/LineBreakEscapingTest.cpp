#include "log/LineBreakEscaping.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "tests/support/CaseName.h"

namespace kelvane {

namespace {

struct EscapeCase {
    std::string name;
    std::string message;
    std::string escaped;
};

class LineBreakEscapingTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LineBreakEscapingTest, WritesEveryLineEndVisiblyAndOnlyThose) {
    EXPECT_EQ(escapingLineBreaks(GetParam().message), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LineBreakEscapingTest,
    ::testing::Values(
        EscapeCase{"Empty", "", ""},
        EscapeCase{"NothingToEscape", "Deleted: /m/telegram-cloud-document-1",
                   "Deleted: /m/telegram-cloud-document-1"},
        EscapeCase{"LineFeed", "a\nb", "a\\nb"}, EscapeCase{"CarriageReturn", "a\rb", "a\\rb"},
        EscapeCase{"CarriageReturnLineFeed", "a\r\n", "a\\r\\n"},
        EscapeCase{"LineTabulationAndFormFeed", "\va\f", "\\va\\f"},
        EscapeCase{"NextLine", "a\u0085b", "a\\u0085b"},
        EscapeCase{"LineAndParagraphSeparators", "\u2028a\u2029", "\\u2028a\\u2029"},
        EscapeCase{"Backslash", "C:\\media", "C:\\\\media"},
        // A name holding a backslash and an "n" is told apart from one holding a line feed.
        EscapeCase{"BackslashAndN", "a\\nb", "a\\\\nb"},
        EscapeCase{"OnlyBackslashes", "\\\\", "\\\\\\\\"},
        // Other characters that share a lead byte with the line ends stay as they are.
        EscapeCase{"CharactersBesideTheLineEnds",
                   "caf\u00e9 \u00a0 \u2013 \u2027 \u202a \u20ac \u2713",
                   "caf\u00e9 \u00a0 \u2013 \u2027 \u202a \u20ac \u2713"},
        // Tabs, escapes and other controls do not end a line; they stay as they are.
        EscapeCase{"OtherControls", "a\tb\x01\x1b[31mc", "a\tb\x01\x1b[31mc"},
        EscapeCase{"AForgedLine",
                   "Deleted: /m/telegram-cloud-document-1\n2024-05-01 10:00:00 - Deleted: /m/x",
                   "Deleted: /m/telegram-cloud-document-1\\n2024-05-01 10:00:00 - Deleted: /m/x"},
        EscapeCase{"AtBothEnds", "\nmiddle\u2029", "\\nmiddle\\u2029"},
        // Long runs are looked at several bytes at a time: escapes at every place in them.
        EscapeCase{"InLongRuns", "0123456789abcde\\0123456\r89abcdef0123456789abcdef\n",
                   "0123456789abcde\\\\0123456\\r89abcdef0123456789abcdef\\n"},
        EscapeCase{"AfterLongRunsOfOtherCharacters",
                   "0123456789abcdef\t\x7f\x1f caf\u00e9 0123456789abcdef\u2028",
                   "0123456789abcdef\t\x7f\x1f caf\u00e9 0123456789abcdef\\u2028"}),
    CaseName());

// Messages made of pieces, each with its escaped form, in every order and at every offset.
TEST(LineBreakEscaping, EscapesEachPieceOfRandomMessagesAsItAlwaysDoes) {
    const std::pair<std::string, std::string> pieces[] = {
        {"a", "a"},
        {"0123456", "0123456"},
        {"\\", "\\\\"},
        {"\n", "\\n"},
        {"\r", "\\r"},
        {"\v", "\\v"},
        {"\f", "\\f"},
        {"\t", "\t"},
        {"\x1f", "\x1f"},
        {"\x7f", "\x7f"},
        {"\u00e9", "\u00e9"},
        {"\u0085", "\\u0085"},
        {"\u2028", "\\u2028"},
        {"\u2029", "\\u2029"},
        {"\u2027", "\u2027"},
        {"\u00a0", "\u00a0"},
    };
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> count(0, 40);
    for (int message = 0; message < 2000; ++message) {
        std::string text;
        std::string escaped;
        for (int i = count(random); i > 0; --i) {
            const auto& [plain, written] = pieces[piece(random)];
            text += plain;
            escaped += written;
        }
        ASSERT_EQ(escapingLineBreaks(text), escaped) << "message " << message;
    }
}

// Reads each backslash with the character, or the four hex digits after "u", that follow it.
std::string unescaped(const std::string& escaped) {
    std::string text;
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] != '\\') {
            text += escaped[at];
            continue;
        }
        const char next = escaped.at(++at);
        if (next == 'u') {
            const std::string code = escaped.substr(at + 1, 4);
            text += code == "0085" ? "\u0085" : code == "2028" ? "\u2028" : "\u2029";
            at += 4;
            continue;
        }
        switch (next) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 'v':
                text += '\v';
                break;
            case 'f':
                text += '\f';
                break;
            default:
                text += next;
        }
    }
    return text;
}

TEST(LineBreakEscaping, AnEscapedMessageHoldsNoLineEndAndIsUndoneExactly) {
    const std::string message = "a\n\\n\r\u2028\\\\\u0085b\u2029\v\f\\u2028\\";
    const std::string escaped = escapingLineBreaks(message);
    for (const std::string_view end : {"\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        EXPECT_EQ(escaped.find(end), std::string::npos) << escaped;
    }
    EXPECT_EQ(unescaped(escaped), message);
}

}  // namespace

}  // namespace kelvane
