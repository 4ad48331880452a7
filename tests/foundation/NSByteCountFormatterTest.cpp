/*
 * Checks the text that the byte count formatter gives for a count. A table of counts and expected
 * strings runs through one parameterized test, which uses the formatter from sizeReportFormatter;
 * the plain tests at the end cover the defaults, a single allowed unit, and leaving out the count
 * or the unit. Units are decimal, so 1 MB is 1,000,000 bytes, with at most one decimal for MB and
 * two for GB.
 */
#include "platform/foundation/NSByteCountFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kelvane {

namespace {

struct SizeCase {
    int64_t bytes;
    std::string expected;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it, a failure
// would show the struct as raw bytes.
void PrintTo(const SizeCase& size, std::ostream* stream) {
    *stream << size.bytes;
}

// The formatter as the size report configures it: file style, MB and GB, count and unit.
NSByteCountFormatter sizeReportFormatter() {
    NSByteCountFormatter formatter;
    formatter.setCountStyle(NSByteCountFormatterCountStyleFile);
    // The units are flags joined with a bitwise or. Zero is still written with KB, although KB is
    // not among them.
    formatter.setAllowedUnits(NSByteCountFormatterUseMB | NSByteCountFormatterUseGB);
    formatter.setIncludesUnit(true);
    formatter.setIncludesCount(true);
    return formatter;
}

class MegabytesAndGigabytes : public ::testing::TestWithParam<SizeCase> {};

// Builds a fresh formatter for each case, so no setting carries over from one count to the next.
TEST_P(MegabytesAndGigabytes, RendersTheCountInTheLargestUnitItReaches) {
    EXPECT_EQ(sizeReportFormatter().stringFromByteCount(GetParam().bytes), GetParam().expected);
}

// Multiples of 104,857,600 bytes (100 times 1,048,576), shown in decimal units: 104.8576 becomes
// 104.9 MB. A trailing zero is dropped, so 734.0032 gives 734 MB and not 734.0 MB. The last count
// passes 1,000,000,000 and moves to GB with two decimals.
INSTANTIATE_TEST_SUITE_P(
    CacheLimits, MegabytesAndGigabytes,
    ::testing::Values(SizeCase{104857600, "104.9 MB"}, SizeCase{209715200, "209.7 MB"},
                      SizeCase{314572800, "314.6 MB"}, SizeCase{419430400, "419.4 MB"},
                      SizeCase{524288000, "524.3 MB"}, SizeCase{629145600, "629.1 MB"},
                      SizeCase{734003200, "734 MB"}, SizeCase{838860800, "838.9 MB"},
                      SizeCase{943718400, "943.7 MB"}, SizeCase{1073741824, "1.07 GB"}));

// Zero alone gets the word "Zero"; a count that merely rounds to nothing gives "0 MB". The step to
// 0.1 MB lies at 50,000 bytes, so 49,999 stays below it and 50,001 passes it.
INSTANTIATE_TEST_SUITE_P(SmallCounts, MegabytesAndGigabytes,
                         ::testing::Values(SizeCase{0, "Zero KB"}, SizeCase{1, "0 MB"},
                                           SizeCase{49999, "0 MB"}, SizeCase{50001, "0.1 MB"},
                                           SizeCase{500000, "0.5 MB"}, SizeCase{1000000, "1 MB"},
                                           SizeCase{1500000, "1.5 MB"}));

// Ties on the shown digit go to the even digit; anything past the tie rounds up.
INSTANTIATE_TEST_SUITE_P(Rounding, MegabytesAndGigabytes,
                         ::testing::Values(SizeCase{1050000, "1 MB"}, SizeCase{1050001, "1.1 MB"},
                                           SizeCase{1150000, "1.2 MB"},
                                           SizeCase{1005000000, "1 GB"},
                                           SizeCase{1015000000, "1.02 GB"},
                                           SizeCase{1999999999, "2 GB"}));

// The unit is the largest that the exact count reaches: a count below one gigabyte stays in
// megabytes even when it rounds to 1,000 of them, and rounding never moves it up a unit.
INSTANTIATE_TEST_SUITE_P(
    UnitBoundary, MegabytesAndGigabytes,
    ::testing::Values(SizeCase{994000000, "994 MB"}, SizeCase{994999999, "995 MB"},
                      SizeCase{995000000, "995 MB"}, SizeCase{999900000, "999.9 MB"},
                      SizeCase{999949999, "999.9 MB"}, SizeCase{999950000, "1,000 MB"},
                      SizeCase{999999999, "1,000 MB"}, SizeCase{1000000000, "1 GB"},
                      SizeCase{1000000001, "1 GB"}, SizeCase{1100000000, "1.1 GB"},
                      SizeCase{999999, "1 MB"}, SizeCase{-999999999, "-1,000 MB"},
                      SizeCase{-1000000000, "-1 GB"}));

// GB is the largest allowed unit, so bigger counts grow in digits, grouped by commas, instead of
// changing unit.
INSTANTIATE_TEST_SUITE_P(
    LargeCounts, MegabytesAndGigabytes,
    ::testing::Values(SizeCase{999990000000, "999.99 GB"}, SizeCase{1234567890000, "1,234.57 GB"},
                      SizeCase{1000000000000000, "1,000,000 GB"},
                      SizeCase{std::numeric_limits<int64_t>::max(), "9,223,372,036.85 GB"}));

// The sign goes in front of the rounded magnitude and disappears when that is zero, as for -1. The
// magnitude of the smallest int64_t does not fit in an int64_t, so the formatter cannot get it by
// plain negation in that type.
INSTANTIATE_TEST_SUITE_P(
    NegativeCounts, MegabytesAndGigabytes,
    ::testing::Values(SizeCase{-104857600, "-104.9 MB"}, SizeCase{-1073741824, "-1.07 GB"},
                      SizeCase{-500000, "-0.5 MB"}, SizeCase{-1, "0 MB"},
                      SizeCase{std::numeric_limits<int64_t>::min(), "-9,223,372,036.85 GB"}));

TEST(NSByteCountFormatter, DefaultsToCountAndUnitInEveryUnit) {
    NSByteCountFormatter formatter;
    EXPECT_EQ(formatter.stringFromByteCount(104857600), "104.9 MB");
    EXPECT_EQ(formatter.stringFromByteCount(1073741824), "1.07 GB");
}

TEST(NSByteCountFormatter, ShowsOnlyTheAllowedUnit) {
    NSByteCountFormatter megabytes;
    // With one unit allowed, the size of the count no longer picks the unit: 1,073.7 MB keeps the
    // single decimal of MB, and 0.1048576 GB is rounded to 0.10 and written as 0.1 GB.
    megabytes.setAllowedUnits(NSByteCountFormatterUseMB);
    EXPECT_EQ(megabytes.stringFromByteCount(1073741824), "1,073.7 MB");

    NSByteCountFormatter gigabytes;
    gigabytes.setAllowedUnits(NSByteCountFormatterUseGB);
    EXPECT_EQ(gigabytes.stringFromByteCount(104857600), "0.1 GB");
    EXPECT_EQ(gigabytes.stringFromByteCount(500000), "0 GB");
}

TEST(NSByteCountFormatter, LeavesOutTheCountOrTheUnit) {
    NSByteCountFormatter unitOnly = sizeReportFormatter();
    unitOnly.setIncludesCount(false);
    EXPECT_EQ(unitOnly.stringFromByteCount(104857600), "MB");
    // The special form for zero splits like any other text: "KB" is its unit part and "Zero" its
    // count part.
    EXPECT_EQ(unitOnly.stringFromByteCount(0), "KB");

    NSByteCountFormatter countOnly = sizeReportFormatter();
    countOnly.setIncludesUnit(false);
    EXPECT_EQ(countOnly.stringFromByteCount(1234567890000), "1,234.57");
    EXPECT_EQ(countOnly.stringFromByteCount(0), "Zero");
}

}  // namespace

}  // namespace kelvane
