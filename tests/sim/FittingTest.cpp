// Fitting what the terminal shows to its width: status lines give way names first with every
// cut marked, values kept whole; the footer drops its least useful keys first.

#include <gtest/gtest.h>

#include "sim/FooterKeys.h"
#include "sim/StatusLine.h"
#include "sim/TextFit.h"
#include "sim/Utf8.h"
#include "tests/support/CaseName.h"

namespace kelvane {

namespace {

using Cut = StatusPart::Cut;

struct FitCase {
    std::string name;
    StatusLine line;
    int cells;
    std::string shown;
};

class StatusLineFitTest : public ::testing::TestWithParam<FitCase> {};

const StatusLine kAccount{{{"Media   "}, {"account-6915513371409458821", Cut::End}, {"  29.1 MB"}},
                          1,
                          {{"Media   29.1 MB  "}, {"account-6915513371409458821", Cut::End}}};
const StatusLine kHome{{{"Home    "}, {"/tmp/kelvane-demo-1234/home", Cut::Start}}, 7};

}  // namespace

TEST_P(StatusLineFitTest, FitsTheWidthAndMarksEveryCut) {
    const std::string shown = GetParam().line.fitted(GetParam().cells);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_LE(cellsIn(shown), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineFitTest,
    ::testing::Values(
        FitCase{"WholeWhenItFits", kAccount, 80, "Media   account-6915513371409458821  29.1 MB"},
        FitCase{"ValuesFirstAndTheNameCut", kAccount, 35, "Media   29.1 MB  account-691551337…"},
        FitCase{"ThenTheEndCut", kAccount, 20, "Media   29.1 MB  ac…"},
        FitCase{"APathKeepsItsEnd", kHome, 24, "Home    …-demo-1234/home"},
        FitCase{"NothingToCut", StatusLine{{{"Limit   104.9 MB"}}, 3}, 10, "Limit   1…"},
        FitCase{"ExactlyTheWidth", StatusLine{{{"abc"}}, 0}, 3, "abc"}),
    CaseName());

TEST(TextFitTest, CutsByCodePointsAndMarksTheCut) {
    EXPECT_EQ(cutEnd("größer", 4), "grö…");
    EXPECT_EQ(cutStart("größer", 4), "…ßer");
    EXPECT_EQ(cutEnd("abc", 3), "abc");
    EXPECT_EQ(cutEnd("abc", 1), "…");
    EXPECT_EQ(cutEnd("abc", 0), "");
}

namespace {

struct FooterCase {
    std::string name;
    int cells;
    std::string shown;
};

class FooterFitTest : public ::testing::TestWithParam<FooterCase> {};

const std::vector<FooterKey> kKeys = {
    {"f: hold four fingers", "f: fingers", 0},
    {"F: keep them down", "F: keep", 4},
    {"?: keys", "?: keys", 3},
    {"q: quit", "q: quit", 0},
};

}  // namespace

TEST_P(FooterFitTest, DropsTheLeastUsefulKeysFirst) {
    EXPECT_EQ(fitFooter(kKeys, GetParam().cells), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FooterFitTest,
    ::testing::Values(FooterCase{"Wide", 80,
                                 "f: hold four fingers  F: keep them down  ?: keys  q: quit"},
                      FooterCase{"TheLeastUsefulSaidShort", 50,
                                 "f: hold four fingers  F: keep  ?: keys  q: quit"},
                      FooterCase{"ThenLeftOut", 40, "f: hold four fingers  ?: keys  q: quit"},
                      FooterCase{"QuitStays", 30, "f: hold four fingers  q: quit"},
                      FooterCase{"TheMainKeysShortLast", 20, "f: fingers  q: quit"}),
    CaseName());

// Every screen offers a way out: q, or q going back from a text.
TEST(FooterKeysTest, EveryScreenOffersAWayOut) {
    for (const ScreenKind kind : {ScreenKind::App, ScreenKind::Table, ScreenKind::Text,
                                  ScreenKind::Alert, ScreenKind::Menu}) {
        const std::string shown = fitFooter(footerKeys(kind, false), 26);
        EXPECT_NE(shown.find("q: "), std::string::npos) << shown;
        EXPECT_LE(cellsIn(shown), 26) << shown;
    }
}

}  // namespace kelvane
