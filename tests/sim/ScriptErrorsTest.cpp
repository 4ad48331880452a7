// What kelvane-sim says and how it exits when its options, its script or a step of the script
// is wrong.

#include <gtest/gtest.h>

#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct ErrorCase {
    std::string name;
    std::vector<std::string> arguments;  // after --home
    std::string script;
    int exitCode;
    std::vector<std::string> said;  // on standard error
};

class ScriptErrorsTest : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

TEST_P(ScriptErrorsTest, ExitsWithItsStatusAndSaysWhy) {
    const ErrorCase& tested = GetParam();
    TemporaryFolder home;
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);
    const auto before = filetree::snapshot(home.path());
    std::vector<std::string> arguments = {"--home", home.path()};
    arguments.insert(arguments.end(), tested.arguments.begin(), tested.arguments.end());

    SubprocessResult run = runSim(arguments, tested.script);

    EXPECT_EQ(run.exitCode, tested.exitCode) << run.errors;
    for (const std::string& part : tested.said) {
        EXPECT_NE(run.errors.find(part), std::string::npos) << part << "\n" << run.errors;
    }
    if (tested.exitCode == 2) {
        // A usage or script error is found before anything runs: no tweak, no purge.
        EXPECT_EQ(filetree::snapshot(home.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrorsTest,
    ::testing::Values(
        ErrorCase{
            "UnknownOption", {"--colour", "red"}, "", 2, {"unknown option --colour", "usage:"}},
        ErrorCase{"OptionWithoutValue", {"--bundle-id"}, "", 2, {"--bundle-id needs a value"}},
        ErrorCase{"GroupWithoutContainer",
                  {"--group", "group.ph.telegra.Telegraph"},
                  "",
                  2,
                  {"--group takes ID=DIR"}},
        ErrorCase{"HomeThatIsNoFolder",
                  {"--home", "/nonexistent/kelvane"},
                  "quit\n",
                  2,
                  {"/nonexistent/kelvane is not a folder"}},
        ErrorCase{"MissingScriptFile",
                  {"--script", "/nonexistent/kelvane.script"},
                  "",
                  2,
                  {"cannot read the script /nonexistent/kelvane.script"}},
        ErrorCase{"UnknownCommandStopsTheScriptBeforeItRuns",
                  {},
                  "wait 3\n# a comment\n\nfly away\n",
                  2,
                  {"standard input:4: unknown command \"fly\""}},
        ErrorCase{"WaitWithoutSeconds", {}, "wait soon\n", 2, {":1: usage: wait SECONDS"}},
        ErrorCase{"TooManyFingers", {}, "press 11 1\n", 2, {"usage: press N SECONDS"}},
        ErrorCase{"TouchUpWithCount", {}, "touch up 4\n", 2, {"usage: touch down N"}},
        ErrorCase{"UnclosedQuote", {}, "tap \"OK\n", 2, {"no closing \""}},
        ErrorCase{"TapWithoutText", {}, "tap\n", 2, {"usage: tap TEXT"}},
        ErrorCase{"ScreenWithArguments", {}, "screen now\n", 2, {"screen takes nothing"}},
        ErrorCase{"ExpectThatTimesOut",
                  {},
                  "wait 0\nexpect Nothing of the sort 0.2\nscreen\n",
                  1,
                  {"script line 2: expect Nothing of the sort 0.2",
                   "\"Nothing of the sort\" was not on screen within 0.2 s", "The screen:\n",
                   "Tweaks  libkelvane.so"}},
        ErrorCase{"TapOnNothing",
                  {},
                  "tap Clear Cache\n",
                  1,
                  {"script line 1", "nothing that can be tapped showed \"Clear Cache\" within 5 s",
                   "The screen:\n"}},
        ErrorCase{"BackWithNowhereToGo", {}, "back\n", 1, {"no screen to go back to"}},
        ErrorCase{"DismissWithNothingShown", {}, "dismiss\n", 1, {"nothing is shown"}},
        ErrorCase{"QuitEndsTheScript", {}, "quit\nexpect Nothing of the sort 0.1\n", 0, {}}),
    CaseName());
