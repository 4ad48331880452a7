// The log viewer's search: forward and backward from an offset, round the end, either case
// for a pattern without capitals, and a piece at a time.

#include "sim/TextSearch.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/CaseName.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct SearchCase {
    std::string name;
    std::string text;
    std::string pattern;
    TextSearch::Direction direction;
    uint64_t from;
    std::optional<uint64_t> match;  // none when nothing matches
    bool wrapped;
};

class TextSearchTest : public ::testing::TestWithParam<SearchCase> {};

constexpr auto kForward = TextSearch::Direction::Forward;
constexpr auto kBackward = TextSearch::Direction::Backward;

}  // namespace

TEST_P(TextSearchTest, FindsTheNearestMatchInItsDirection) {
    const SearchCase& tested = GetParam();
    TextSearch search(tested.pattern, tested.direction, tested.from);
    TextSearch::Result result = TextSearch::Result::Searching;
    for (int steps = 0; result == TextSearch::Result::Searching && steps < 1000; ++steps) {
        result = search.step(tested.text, 1ms);
    }
    if (!tested.match) {
        EXPECT_EQ(result, TextSearch::Result::NotFound);
        return;
    }
    ASSERT_EQ(result, TextSearch::Result::Found);
    EXPECT_EQ(search.matchStart(), *tested.match);
    EXPECT_EQ(search.wrapped(), tested.wrapped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearchTest,
    ::testing::Values(
        SearchCase{"ForwardFromTheStart", "abc abc", "abc", kForward, 0, 0, false},
        SearchCase{"ForwardSkipsWhatIsBefore", "abc abc", "abc", kForward, 1, 4, false},
        SearchCase{"ForwardWrapsToTheStart", "abc abc", "abc", kForward, 5, 0, true},
        SearchCase{"AMatchOverTheStartOfTheSearch", "xxabcxx", "abc", kForward, 2, 2, false},
        SearchCase{"BackwardFindsTheOneBefore", "abc abc abc", "abc", kBackward, 8, 4, false},
        SearchCase{"BackwardWrapsToTheEnd", "abc abc", "abc", kBackward, 0, 4, true},
        SearchCase{"BackwardOverlapsItsStart", "xabcx", "abc", kBackward, 2, 1, false},
        SearchCase{"LowercaseMatchesEitherCase", "one Deleted: x", "deleted", kForward, 0, 4,
                   false},
        SearchCase{"ACapitalMatchesExactly", "deleted Deleted", "Deleted", kForward, 0, 8, false},
        SearchCase{"NotThere", "abc", "abd", kForward, 0, std::nullopt, false},
        SearchCase{"LongerThanTheText", "ab", "abc", kForward, 0, std::nullopt, false},
        SearchCase{"PastTheEnd", "abc", "b", kForward, 99, 1, true},
        SearchCase{"MultibytePattern", "größe größe", "öß", kForward, 3, 10, false}),
    CaseName());

// A 64 MB text is searched in pieces: each step keeps to its time, and the match at the very
// end is found.
TEST(TextSearchLongTest, SearchesALongTextAPieceAtATime) {
    std::string text(64 << 20, 'x');
    text.replace(text.size() - 6, 6, "needle");
    TextSearch search("needle", kForward, 0);
    int steps = 0;
    TextSearch::Result result = TextSearch::Result::Searching;
    double progress = 0;
    while (result == TextSearch::Result::Searching && steps < 10000) {
        result = search.step(text, 0ms);
        EXPECT_GE(search.progress(text), progress);
        progress = search.progress(text);
        ++steps;
    }
    ASSERT_EQ(result, TextSearch::Result::Found);
    EXPECT_EQ(search.matchStart(), text.size() - 6);
    EXPECT_GT(steps, 4) << "one step searched it all";
}

}  // namespace kelvane
