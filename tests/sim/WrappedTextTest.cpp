// Breaking a text into lines of a width, once, and finding each line again.

#include "sim/WrappedText.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/Utf8.h"
#include "tests/support/CaseName.h"

namespace kelvane {

namespace {

// The lines as a person reads them: broken at each line feed and wherever a line has `width`
// code points, the way the text is drawn one cell per code point.
std::vector<std::string> expectedLines(const std::string& text, int width) {
    std::vector<std::string> lines;
    // The current line is kept twice: `line` holds its code points, which are counted against the
    // width, and `bytes` the source bytes, which are what is returned.
    std::u32string line;
    // True once a code point has been put on a line since the last line feed. It stays false after
    // a trailing line feed, so "abc\n" gives one line and not a second, empty one.
    bool open = false;
    const std::u32string decoded = decodeUtf8(text);
    // Each decoded code point stands for the bytes it came from; rebuild them by position.
    std::size_t at = 0;
    std::string bytes;
    for (char32_t character : decoded) {
        // A decoded U+FFFD stands for one bad byte, unless the source itself spells it out as EF
        // BF BD. Taking the encoded size for a bad \xFF would advance by 3 instead of 1 and shift
        // every later line.
        const std::size_t length =
            character == U'\uFFFD' && !text.substr(at).starts_with("\xEF\xBF\xBD")
                ? 1
                : encodeUtf8(std::u32string(1, character)).size();
        const std::string source = text.substr(at, length);
        at += length;
        if (character == U'\n') {
            lines.push_back(bytes);
            bytes.clear();
            line.clear();
            open = false;
            continue;
        }
        // The break waits until another code point needs room, so a full line before a line feed
        // adds no empty line: "abcde\nf" at width 5 gives "abcde" and "f".
        if (static_cast<int>(line.size()) == width) {
            lines.push_back(bytes);
            bytes.clear();
            line.clear();
        }
        line.push_back(character);
        bytes += source;
        open = true;
    }
    if (open) {
        lines.push_back(bytes);
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& text, int width) {
    const WrappedText wrapped(text, width);
    std::vector<std::string> lines;
    for (int64_t i = 0; i < wrapped.lineCount(); ++i) {
        // The line comes as a view into `text`; it is copied into a string so that the result
        // compares directly with expectedLines.
        lines.emplace_back(wrapped.line(text, i));
    }
    return lines;
}

struct WrapCase {
    std::string name;
    std::string text;
    int width;
    std::vector<std::string> lines;
};

class WrappedTextTest : public ::testing::TestWithParam<WrapCase> {};

}  // namespace

TEST_P(WrappedTextTest, BreaksAtLineFeedsAndAtTheWidth) {
    EXPECT_EQ(linesOf(GetParam().text, GetParam().width), GetParam().lines);
    // Holds the reference breaker to the same handwritten lines, because the long test below has
    // nothing else to compare with.
    EXPECT_EQ(expectedLines(GetParam().text, GetParam().width), GetParam().lines);
}

// Literals are split after \xFE, and before "b", because a hex escape takes in every hex digit
// that follows it, and b and c are such digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedTextTest,
    ::testing::Values(WrapCase{"Empty", "", 5, {}}, WrapCase{"OneLineFeed", "\n", 5, {""}},
                      WrapCase{"TrailingLineFeedAddsNoLine", "abc\n", 5, {"abc"}},
                      WrapCase{"EmptyLinesKept", "a\n\nb", 5, {"a", "", "b"}},
                      WrapCase{"ExactlyTheWidth", "abcde\nf", 5, {"abcde", "f"}},
                      WrapCase{"LongerThanTheWidth", "abcdefghijk", 5, {"abcde", "fghij", "k"}},
                      WrapCase{"WidthOfOne", "ab\nc", 1, {"a", "b", "c"}},
                      WrapCase{"TabsAndReturnsAreOneCellEach", "\ta\r\nb", 2, {"\ta", "\r", "b"}},
                      WrapCase{"MultibyteCodePoints", "äöüßé€\n✓✓", 4, {"äöüß", "é€", "✓✓"}},
                      WrapCase{"FourByteCodePoints", "😀😀😀", 2, {"😀😀", "😀"}},
                      WrapCase{"InvalidBytesAreOneCellEach",
                               "a\xFF\xFE"
                               "bc",
                               2,
                               {"a\xFF",
                                "\xFE"
                                "b",
                                "c"}},
                      WrapCase{"TruncatedSequence", "ab\xE2\x9C", 3, {"ab\xE2", "\x9C"}},
                      WrapCase{"OverlongAndSurrogate",
                               "\xC0\xAF\xED\xA0\x80",
                               2,
                               {"\xC0\xAF", "\xED\xA0", "\x80"}}),
    CaseName());

TEST(WrappedTextLongTest, AgreesWithBreakingLineByLineOnMixedText) {
    // A fixed seed, used without a distribution, gives the same text on every run, so a failure
    // can be repeated.
    std::mt19937 random(7);
    // No piece starts with a continuation byte, so the cut-off "\xE2\x9C" stays invalid whatever
    // piece follows it.
    const std::vector<std::string> pieces = {
        "a",   "bc", " ", "\n", "\t", "é", "€", "😀", "\xFF", "\xE2\x9C", "xxxxxxxxxxxxxxxxxxxxxxx",
        "\n\n"};
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += pieces[random() % pieces.size()];
    }
    for (int width : {1, 3, 7, 80}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(linesOf(text, width), expectedLines(text, width));
    }
}

// Every line is found again from any byte of it, and a run of lines is the lines one by one,
// across the marks kept every 64 lines.
TEST(WrappedTextLongTest, FindsTheLineOfEveryByteAndRunsOfLines) {
    std::mt19937 random(11);
    const std::vector<std::string> pieces = {"a", "é", "\n", "xxxxxxxxxxxx", "😀", "\xFF"};
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += pieces[random() % pieces.size()];
    }
    for (int width : {1, 5, 80}) {
        SCOPED_TRACE(width);
        const WrappedText wrapped(text, width);
        const std::vector<std::string_view> all = wrapped.lines(text, 0, wrapped.lineCount());
        // Must hold before the loop, which indexes `all` by line number.
        ASSERT_EQ(static_cast<int64_t>(all.size()), wrapped.lineCount());
        for (int64_t line = 0; line < wrapped.lineCount(); ++line) {
            const std::string_view shown = wrapped.line(text, line);
            ASSERT_EQ(shown, all[static_cast<std::size_t>(line)]) << line;
            // The offset comes from the view's pointer, which works because lines are views into
            // `text` and not copies.
            const auto start = static_cast<uint64_t>(shown.data() - text.data());
            ASSERT_EQ(wrapped.lineStart(text, line), start) << line;
            // Covers the bytes inside a multibyte code point too, such as the second byte of "é".
            // An empty line has no bytes, so only its start is checked.
            for (uint64_t byte = start; byte < start + shown.size(); ++byte) {
                ASSERT_EQ(wrapped.lineAt(text, byte), line) << byte;
            }
        }
        // A run reaching past the end is cut short: 10 lines asked for from the last but one give
        // 2.
        EXPECT_EQ(wrapped.lines(text, wrapped.lineCount() - 2, 10).size(), 2u);
        EXPECT_EQ(wrapped.lineAt(text, text.size() + 5), wrapped.lineCount() - 1);
    }
}

}  // namespace kelvane
