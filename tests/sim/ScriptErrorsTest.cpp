// What kelvane-sim says and how it exits when its options, its script or a step of the script
// is wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "sim/Utf8.h"
#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct ErrorCase {
    std::string name;
    std::vector<std::string> arguments;  // after --home
    // On standard input; none for a usage error, which is found before any input is read.
    std::string script;
    // 2 for a usage or script error found before anything runs, 1 for a step that fails while the
    // script runs, 0 for a script that ends normally.
    int exitCode;
    std::vector<std::string> said;  // on standard error
};

class ScriptErrorsTest : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

TEST_P(ScriptErrorsTest, ExitsWithItsStatusAndSaysWhy) {
    const ErrorCase& tested = GetParam();
    TemporaryFolder home;
    // A demo sandbox has one account over the default limit, so a tweak that was loaded would find
    // something to purge. That is what gives the unchanged snapshot below its meaning.
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);
    const auto before = filetree::snapshot(home.path());
    std::vector<std::string> arguments = {"--home", home.path()};
    // The case's arguments come after the valid --home. The cases that pass --home again therefore
    // expect the error to name their own value, not the sandbox's.
    arguments.insert(arguments.end(), tested.arguments.begin(), tested.arguments.end());

    SubprocessResult run = runSim(arguments, tested.script);

    EXPECT_EQ(run.exitCode, tested.exitCode) << run.errors;
    // Each part is searched for on its own, so neither their order nor the text between them is
    // checked. A case with an empty list, such as QuitEndsTheScript, checks only the exit status.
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
        ErrorCase{"UnknownOption", {"--colour", "red"}, "", 2, {"unknown option --colour"}},
        ErrorCase{"StrayArgument", {"stray"}, "", 2, {"unexpected argument stray"}},
        ErrorCase{"OptionWithoutValue", {"--bundle-id"}, "", 2, {"--bundle-id needs a value"}},
        ErrorCase{"OptionWithAnEmptyValue", {"--bundle-id="}, "", 2, {"--bundle-id needs a value"}},
        ErrorCase{"HelpWithAValue", {"--help=yes"}, "", 2, {"--help takes no value"}},
        ErrorCase{"GroupWithoutContainer",
                  {"--group", "group.ph.telegra.Telegraph"},
                  "",
                  2,
                  {"--group takes ID=DIR"}},
        ErrorCase{"HomeThatDoesNotExist",
                  {"--home", "/nonexistent/kelvane"},
                  "",
                  2,
                  {"--home /nonexistent/kelvane does not exist"}},
        ErrorCase{"HomeThatIsAFile",
                  {"--home=/etc/passwd"},
                  "",
                  2,
                  {"--home /etc/passwd is not a folder"}},
        ErrorCase{"TweaksThatDoNotExist",
                  {"--tweaks", "/nonexistent/tweaks"},
                  "",
                  2,
                  {"--tweaks /nonexistent/tweaks does not exist"}},
        ErrorCase{"GroupContainerThatDoesNotExist",
                  {"--group=group.ph.telegra.Telegraph=/nonexistent/group"},
                  "",
                  2,
                  {"the container /nonexistent/group of --group group.ph.telegra.Telegraph does "
                   "not exist"}},
        ErrorCase{"BundleIdentifierClimbingOut",
                  {"--bundle-id", "../../../x"},
                  "",
                  2,
                  {"--bundle-id \"../../../x\" is not a bundle identifier"}},
        ErrorCase{"BundleIdentifierWithASlash",
                  {"--bundle-id=ph.telegra/Telegraph"},
                  "",
                  2,
                  {"--bundle-id \"ph.telegra/Telegraph\" is not a bundle identifier"}},
        ErrorCase{"BundleIdentifierDotDot",
                  {"--bundle-id", ".."},
                  "",
                  2,
                  {"--bundle-id \"..\" is not a bundle identifier"}},
        ErrorCase{"MissingScriptFile",
                  {"--script", "/nonexistent/kelvane.script"},
                  "",
                  2,
                  {"the script /nonexistent/kelvane.script does not exist"}},
        ErrorCase{"UnknownCommandStopsTheScriptBeforeItRuns",
                  {},
                  "wait 3\n# a comment\n\nfly away\n",
                  2,
                  {"kelvane-sim: standard input:4: unknown command \"fly\"; the commands are "
                   "wait, touch, press, tap, back, dismiss, screen, expect, expect-status, "
                   "expect-log, quit\n"}},
        ErrorCase{"MistypedCommandNamesTheNearest",
                  {},
                  "wait 0\nexpect-stauts Limit\n",
                  2,
                  {"standard input:2: unknown command \"expect-stauts\" (did you mean "
                   "\"expect-status\"?); the commands are wait,"}},
        ErrorCase{"WaitWithoutSeconds", {}, "wait soon\n", 2, {":1: usage: wait SECONDS"}},
        ErrorCase{"NegativeWait", {}, "wait -1\n", 2, {":1: a time cannot be negative: -1"}},
        ErrorCase{
            "NegativePress", {}, "press 4 -0.5\n", 2, {":1: a time cannot be negative: -0.5"}},
        ErrorCase{"NegativeExpectTime",
                  {},
                  "expect Kelvane -3\n",
                  2,
                  {":1: a time cannot be negative: -3 (quote a text that ends in a number)"}},
        ErrorCase{"ScreenWithOneSide", {}, "screen 120\n", 2, {"usage: screen [COLUMNS ROWS]"}},
        ErrorCase{"ScreenTooLarge", {}, "screen 120 5000\n", 2, {"usage: screen [COLUMNS ROWS]"}},
        // Below the smallest terminal the front end draws on, there is no screen to print.
        ErrorCase{"ScreenTooSmall",
                  {},
                  "wait 0\nscreen 10 5\n",
                  2,
                  {"standard input:2: usage: screen [COLUMNS ROWS] (COLUMNS 30 to 1000, ROWS 8 "
                   "to 1000)\n"}},
        ErrorCase{"ScreenOneRowTooShort", {}, "screen 30 7\n", 2, {":1: usage: screen"}},
        ErrorCase{"ScreenOneColumnTooNarrow", {}, "screen 29 8\n", 2, {":1: usage: screen"}},
        ErrorCase{"ByteOrderMarkLaterIsNoCommand",
                  {},
                  "wait 0\n\xEF\xBB\xBFwait 0\n",
                  2,
                  {":2: unknown command"}},
        ErrorCase{"TooManyFingers", {}, "press 11 1\n", 2, {"usage: press N SECONDS"}},
        ErrorCase{"TouchUpWithCount", {}, "touch up 4\n", 2, {"usage: touch down N"}},
        ErrorCase{"UnclosedQuote", {}, "tap \"OK\n", 2, {"no closing \""}},
        ErrorCase{"TapWithoutText", {}, "tap\n", 2, {"usage: tap TEXT"}},
        ErrorCase{"ScreenWithAWord", {}, "screen now\n", 2, {"usage: screen [COLUMNS ROWS]"}},
        ErrorCase{"BackWithArguments", {}, "back home\n", 2, {"back takes nothing"}},
        // A failure as the script runs has the form of a read error.
        ErrorCase{"ExpectThatTimesOut",
                  {},
                  "wait 0\nexpect Nothing of the sort 0.2 # a comment\nscreen\n",
                  1,
                  {"kelvane-sim: standard input:2: expect Nothing of the sort 0.2: \"Nothing of "
                   "the sort\" was not on screen within 0.2 s\nThe screen:\n",
                   "Tweaks  libkelvane.so"}},
        // A "#" in a quoted text, or inside a word, starts no comment.
        ErrorCase{"HashInAQuote",
                  {},
                  "expect-status \"lib #1\" 0.1 # the comment\n",
                  1,
                  {"standard input:1: expect-status \"lib #1\" 0.1: \"lib #1\" was not in the "
                   "status lines within 0.1 s"}},
        ErrorCase{"HashInAWord",
                  {},
                  "expect-status lib#1 0.1\n",
                  1,
                  {"\"lib#1\" was not in the status lines within 0.1 s"}},
        ErrorCase{"TapOnNothing",
                  {},
                  "tap Clear Cache\n",
                  1,
                  {"kelvane-sim: standard input:1: tap Clear Cache: nothing that can be tapped "
                   "showed \"Clear Cache\" within 5 s\nThe screen:\n"}},
        ErrorCase{"BackWithNowhereToGo", {}, "back\n", 1, {"no screen to go back to"}},
        ErrorCase{"DismissWithNothingShown", {}, "dismiss\n", 1, {"nothing is shown"}},
        ErrorCase{"QuitEndsTheScript", {}, "quit\nexpect Nothing of the sort 0.1\n", 0, {}}),
    CaseName());

struct AcceptedCase {
    std::string name;
    std::string script;
    std::string shown;  // on standard output
};

class AcceptedScriptTest : public ::testing::TestWithParam<AcceptedCase> {};

// What a script file written by hand may hold besides commands.
TEST_P(AcceptedScriptTest, RunsAndShowsWhatItsCommandsSay) {
    TemporaryFolder home;
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);

    SubprocessResult run = runSim({"--home", home.path()}, GetParam().script);

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find(GetParam().shown), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedScriptTest,
    ::testing::Values(AcceptedCase{"ByteOrderMark",
                                   "\xEF\xBB\xBF"
                                   "expect-status Tweaks\nscreen\n",
                                   "Home    "},
                      AcceptedCase{
                          "TrailingComments",
                          "expect-status Tweaks 5 # the tweak is loaded\nscreen # all of it\n",
                          "Tweaks  libkelvane.so"},
                      AcceptedCase{"WindowsLineEnds", "wait 0\r\nscreen\r\n", "Home    "},
                      AcceptedCase{"SmallestScreen", "wait 0\nscreen 30 8\n", "Media   "}),
    CaseName());

// `screen COLUMNS ROWS` prints a picture of that size, and the commands after it see the
// script's 80 by 24 again.
TEST(ScriptScreenTest, AScreenOfAGivenSizeIsPrintedAtThatSize) {
    TemporaryFolder home;
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);

    SubprocessResult run =
        runSim({"--home", home.path()}, "expect-status Tweaks\nscreen 120 40\nscreen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> lines;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 64u) << run.output;
    // The rule under the window spans the width of each.
    int widest = 0;
    for (std::size_t i = 0; i < 40; ++i) {
        widest = std::max(widest, cellsIn(lines[i]));
    }
    EXPECT_EQ(widest, 120) << run.output;
    widest = 0;
    for (std::size_t i = 40; i < lines.size(); ++i) {
        widest = std::max(widest, cellsIn(lines[i]));
    }
    EXPECT_EQ(widest, 80) << run.output;
}

// Far more seconds than the clock can count ahead are a wait without end, not one that ends at
// once (nor an expect that fails at once, saying it waited that long).
TEST(ScriptWaitTest, AWaitLongerThanTheClockCanCountStillWaits) {
    TemporaryFolder home;
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);
    // A 64-bit count of nanoseconds ends at about 9.2e9 seconds, so 1e10 is just past it, and
    // 1e300 is past any 64-bit integer. Converting or adding either one without a bound could
    // yield a deadline that has already gone by.
    for (const char* script : {"wait 1e10\n", "expect Nothing of the sort 1e300\n"}) {
        // The run is expected to be cut off after two seconds; that it was still going is the
        // proof that it waits. Both scripts can share one sandbox because nothing in it is checked
        // afterwards.
        SubprocessResult run = runSim({"--home", home.path()}, script, {}, 2s);
        EXPECT_TRUE(run.timedOut) << script << run.errors;
    }
}

TEST(ScriptWaitTest, AnExpectLogEndsAtItsTimeHoweverLargeTheLog) {
    TemporaryFolder home;
    ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);
    // Sparse: a terabyte that takes no room, and far more than a script's second can read.
    filetree::writeText(home / "Documents/zemryLogs.txt", "");
    // resize_file needs an existing file, hence the empty one written first. The 1 is widened to
    // 64 bits before the shift, since shifting a 32-bit int by 40 is undefined; the result is
    // 1,099,511,627,776 bytes.
    std::filesystem::resize_file(home / "Documents/zemryLogs.txt", uint64_t{1} << 40);

    // The script gives up after one second, while the process may take thirty. The wide gap leaves
    // room for a slow machine, yet still catches a search that reads the log to its end before
    // looking at the time.
    SubprocessResult run =
        runSim({"--home", home.path()}, "expect-log Nothing of the sort 1\n", {}, 30s);

    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // The message shows that the step itself gave up, as status 1 alone could come from another
    // failing step.
    EXPECT_NE(run.errors.find("\"Nothing of the sort\" was not in the log"), std::string::npos)
        << run.errors;
}

TEST(CommandLineTest, AUsageErrorIsOneLineAndAPointerToTheHelp) {
    SubprocessResult run = runSim({"--colour", "red"}, "");

    EXPECT_EQ(run.exitCode, 2);
    // Compared as a whole, unlike the cases above that look for parts, so an extra line or a
    // missing newline at the end fails. Standard output has to stay empty.
    EXPECT_EQ(run.errors,
              "kelvane-sim: unknown option --colour\n"
              "Try 'kelvane-sim --help' for more information.\n");
    EXPECT_EQ(run.output, "");
}

TEST(CommandLineTest, HelpNamesEveryOptionAndTheDefaultTweakFolder) {
    SubprocessResult run = runSim({"--help"}, "");

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The literals are wrapped in std::string because a braced list in a range-based for needs one
    // element type, and the last element, joined from the configured tweak folder, is a
    // std::string.
    for (const std::string& part :
         {std::string("usage: kelvane-sim"), std::string("--home DIR"), std::string("--make-demo"),
          std::string("--bundle-id ID"), std::string("--group ID=DIR"), std::string("--tweaks DIR"),
          std::string("--script FILE"), std::string("--version"),
          "(default: " + std::string(KELVANE_TWEAK_FOLDER) + ")"}) {
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
    }
}

TEST(CommandLineTest, VersionIsOneLine) {
    SubprocessResult run = runSim({"--version"}, "");

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(run.output.starts_with("kelvane-sim ")) << run.output;
    // Counting newlines checks both ends: zero would mean the line is not finished, two or more
    // that something else was printed.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(CommandLineTest, OptionValuesAfterAnEqualsSignWorkAsSeparateOnes) {
    TemporaryFolder home;
    // --make-demo takes its folder after an equals sign too, and the second run depends on it:
    // --home has to name a folder that exists.
    ASSERT_EQ(runSim({"--make-demo=" + home.path()}, "").exitCode, 0);

    // The bundle identifier is deliberately not the messenger's. If the value after the equals
    // sign were ignored, the app would not report that no tweak was loaded, although --tweaks
    // names the folder that holds the built one.
    SubprocessResult run = runSim({"--home=" + home.path(), "--bundle-id=com.example.notes",
                                   "--tweaks=" + std::string(KELVANE_TWEAK_FOLDER)},
                                  "screen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.output.find("Home    " + home.path() + "\n"), std::string::npos) << run.output;
    // The built filter names only the messenger app.
    EXPECT_NE(run.output.find("Tweaks  none loaded"), std::string::npos) << run.output;
}

}  // namespace kelvane
