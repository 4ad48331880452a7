#include "ui/CacheSizeText.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CaseName.h"

namespace kelvane {

namespace {

struct TextCase {
    std::string name;
    CacheSizeReport report;
    std::string text;
};

class CacheSizeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CacheSizeTextTest, WordsWhatTheSizeReportFound) {
    EXPECT_EQ(cacheSizeText(GetParam().report), GetParam().text);
}

// A measured empty folder is a size like any other, apart from the fixed "0 MB" of no account.
INSTANTIATE_TEST_SUITE_P(
    Reports, CacheSizeTextTest,
    ::testing::Values(TextCase{"NoAccountMeasured", CacheSizeReport::noAccountMeasured(), "0 MB"},
                      TextCase{"BaseUnreadable", CacheSizeReport::baseUnreadable(), "Failed!"},
                      TextCase{"EmptyMediaFolder", CacheSizeReport::measured(0),
                               CacheOperations().formatSize(0)},
                      TextCase{"DefaultLimit", CacheSizeReport::measured(104857600), "104.9 MB"},
                      TextCase{"OverAGigabyte", CacheSizeReport::measured(1073741824), "1.07 GB"}),
    CaseName());

}  // namespace

}  // namespace kelvane
