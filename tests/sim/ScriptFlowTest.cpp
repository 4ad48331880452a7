// The whole flow in script mode, with the real tweak loaded from the tweak folder the build lays
// out: the automatic purge, the settings gesture, the size report, the limit menu, clearing the
// cache and the log viewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

// 1073741824 bytes is 1024 * 1024 * 1024, shown as 1.07 GB and the last choice in the limit menu.
// Both demo accounts are smaller, so a test that stores it keeps the automatic purge from touching
// the tree.
constexpr uint64_t kLargestLimit = 1073741824;

// Gives each test its own home with a freshly written demo tree. Every call of run starts a new
// kelvane-sim process on that home, so two runs in one test share nothing but the files left
// there.
class ScriptFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
        // two account pointers while they are null.
        ASSERT_EQ(runSim({"--make-demo", home}, "").exitCode, 0);
        accounts = readAccounts(base);
        ASSERT_EQ(accounts.size(), 2u);
        // The pointers lead into the accounts vector, so it must not grow, shrink or be reassigned
        // after this. The choice only compares the two sizes, and a tie makes the first account
        // the larger one; that just one of them exceeds 104.9 MB is up to the demo tree.
        over = accounts[0].totalBytes >= accounts[1].totalBytes ? &accounts[0] : &accounts[1];
        under = over == &accounts[0] ? &accounts[1] : &accounts[0];
    }

    SubprocessResult run(const std::string& script) { return runSim({"--home", home}, script); }

    // Stores the cache limit in the app's user defaults, as the limit menu does.
    void storeLimit(int64_t limit) {
        // The host process description is shared by the whole test process, so the earlier one is
        // kept and put back at the end. The check on synchronize is an EXPECT because an ASSERT
        // would return early and leave the app's description in place.
        const HostProcessDescription previous = HostProcess::current();
        HostProcessDescription app;
        app.homeFolder = home;
        app.bundleIdentifier = "ph.telegra.Telegraph";
        HostProcess::set(app);
        NSUserDefaults::standardUserDefaults()->setInteger(limit, "maxCacheLimit");
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
        HostProcess::set(previous);
    }

    // The telegram-data tree with every purgeable file of `purged` gone.
    std::map<std::string, std::string> treeWithout(const std::vector<const MediaAccount*>& purged) {
        // This reads the disk at the moment of the call, so a test must call it before the run
        // that purges. Called afterwards, it would take over whatever the run did to the other
        // files.
        std::map<std::string, std::string> tree = filetree::snapshot(base);
        for (const MediaAccount* account : purged) {
            for (const std::string& path : account->purgeable) {
                // Snapshot keys are relative to the base, so the base and the slash after it are
                // cut off: base + "/account-1/postbox/media/a" becomes
                // "account-1/postbox/media/a".
                tree.erase(path.substr(base.size() + 1));
            }
        }
        return tree;
    }

    // Members are initialised in the order they are declared: the folder must come before home,
    // and home before base, as each is built from the one above it.
    TemporaryFolder sandbox;
    std::string home = sandbox / "home";
    std::string base = home + "/Documents/telegram-data";
    std::vector<MediaAccount> accounts;
    MediaAccount* over = nullptr;
    MediaAccount* under = nullptr;
};

}  // namespace

TEST_F(ScriptFlowTest, TheAutomaticPurgeClearsTheAccountOverTheLimitAfterTwoSeconds) {
    const auto expected = treeWithout({over});
    const std::string overBefore =
        statusLine(over->name, over->totalBytes, over->purgeable.size() + over->kept.size());
    const std::string overAfter = statusLine(over->name, over->keptBytes, over->kept.size());
    const std::string underLine =
        statusLine(under->name, under->totalBytes, under->purgeable.size() + under->kept.size());

    // The first screen is printed at 1.5 s, before the purge is due at 2 s. The second comes once
    // the status line shows the reduced size, for which the script waits up to 10 s. The local
    // variable hides the member function of the same name, hence this->run.
    SubprocessResult run =
        this->run("wait 1.5\nscreen\nexpect-status \"" + overAfter + "\" 10\nscreen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> shown = screensOf(run.output);
    ASSERT_EQ(shown.size(), 2u) << run.output;
    EXPECT_NE(shown[0].find(overBefore), std::string::npos) << "purged before its time\n"
                                                            << shown[0];
    EXPECT_NE(shown[0].find("Purge   due at 2 s: " + over->name + " (" +
                            formatSize(over->totalBytes) + ") is over 104.9 MB"),
              std::string::npos)
        << shown[0];
    EXPECT_NE(shown[1].find(overAfter), std::string::npos) << shown[1];
    EXPECT_NE(shown[1].find(underLine), std::string::npos) << shown[1];
    // The freed size is the total less what was kept, so the line must report the bytes removed
    // and not the account's former size.
    EXPECT_NE(shown[1].find("Purge   cleared " + over->name + ": " +
                            std::to_string(over->purgeable.size()) + " files, " +
                            formatSize(over->totalBytes - over->keptBytes) + " (over 104.9 MB)"),
              std::string::npos)
        << shown[1];
    // Comparing the whole tree also shows that the smaller account and the kept entries of the
    // larger one were left as they were.
    EXPECT_EQ(filetree::snapshot(base), expected);
}

TEST_F(ScriptFlowTest, TheStatusLinesMarkTheAccountTheSizeReportMeasuresAndShowTheLimit) {
    storeLimit(kLargestLimit);

    // The script waits for the purge's verdict under 1.07 GB before it picks 314.6 MB, so the
    // lower limit cannot affect that verdict. The limit line must then follow the pick: 314572800
    // bytes is 314.57 million, rounded to 314.6 MB.
    SubprocessResult run = this->run(
        "expect-status \"Limit   1.07 GB (stored: 1073741824 bytes)\"\n"
        "expect-status \"Purge   left every account alone: all were under 1.07 GB\" 10\n"
        "press 4 1.2\n"
        "tap 1.07 GB ▾\n"
        "tap 314.6 MB\n"
        "expect-status \"Limit   314.6 MB (stored: 314572800 bytes)\"\n"
        "screen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The first account the base path lists is the one the "Clear Cache" row measures.
    const MediaAccount& first = accounts[0];
    const std::vector<std::string> media = linesWith(run.output, " entries");
    ASSERT_EQ(media.size(), 2u) << run.output;
    // The whole line is compared, so any text or blanks after the entry count would fail here.
    EXPECT_EQ(media[0], "Media   " + statusLine(first.name, first.totalBytes,
                                                first.purgeable.size() + first.kept.size()));
    EXPECT_EQ(linesWith(run.output, "; the Clear Cache row shows the first").size(), 1u)
        << run.output;
    // The glyph is part of the search because a status line also contains the words "Clear Cache
    // row".
    const std::vector<std::string> row = linesWith(run.output, "✗ Clear Cache");
    ASSERT_EQ(row.size(), 1u) << run.output;
    EXPECT_NE(row[0].find(formatSize(first.totalBytes)), std::string::npos) << run.output;
}

TEST_F(ScriptFlowTest, ExpectLooksAtTheWindowAndExpectStatusAtTheStatusLines) {
    const std::string size = formatSize(under->totalBytes);

    // No gesture opens the settings in either script, so the size stands only in the status lines.
    // The smaller account is used because the automatic purge leaves its size unchanged. The
    // quotes keep the size, which contains a space, apart from the seconds after it.
    SubprocessResult inWindow = run("expect \"" + size + "\" 1\n");
    SubprocessResult inStatus = run("expect-status \"" + size + "\" 5\n");

    EXPECT_EQ(inWindow.exitCode, 1) << inWindow.errors;
    EXPECT_NE(inWindow.errors.find("was not on screen within 1 s"), std::string::npos)
        << inWindow.errors;
    EXPECT_EQ(inStatus.exitCode, 0) << inStatus.errors;
}

TEST_F(ScriptFlowTest, FourFingersHeldForASecondOpenTheSettingsScreenWithTheSize) {
    // The size report measures the first account the base path lists, after the purge.
    const MediaAccount& first = accounts[0];
    // Comparing addresses works because over points into the same vector. If the first account is
    // the purged one, its row shows only the kept bytes, otherwise its full total.
    const uint64_t size = &first == over ? first.keptBytes : first.totalBytes;
    const std::string overAfter = statusLine(over->name, over->keptBytes, over->kept.size());

    // The press waits for the purged status line, since a report measured before the purge would
    // show the old size. The bar after the size is the window's border, so the match is the value
    // at the right end of a row.
    SubprocessResult run = this->run("expect-status \"" + overAfter +
                                     "\" 10\n"
                                     "press 4 1.2\n"
                                     "expect Kelvane\n"
                                     "expect \"" +
                                     formatSize(size) + " │\"\nscreen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> title = linesWith(run.output, "Kelvane");
    ASSERT_EQ(title.size(), 1u) << run.output;
    const std::vector<std::string> row = linesWith(run.output, "✗ Clear Cache");
    ASSERT_EQ(row.size(), 1u) << run.output;
    EXPECT_NE(row[0].find(formatSize(size)), std::string::npos) << row[0];
    EXPECT_EQ(linesWith(run.output, "⚙ Max Cache Size").size(), 1u) << run.output;
    EXPECT_EQ(linesWith(run.output, "104.9 MB ▾").size(), 1u) << run.output;
    const std::vector<std::string> logs = linesWith(run.output, "⌕ Check Debug Logs");
    ASSERT_EQ(logs.size(), 1u) << run.output;
    EXPECT_NE(logs[0].find("›"), std::string::npos) << logs[0];
}

TEST_F(ScriptFlowTest, APressReleasedBeforeASecondOrWithTooFewFingersOpensNothing) {
    // After the 0.6 s press the script waits another 0.6 s. That makes 1.2 s since the fingers
    // went down, so a hold timer that outlived the release would have opened the settings by then.
    // The second press lasts long enough but is one finger short.
    SubprocessResult run = this->run("press 4 0.6\nwait 0.6\npress 3 1.2\nwait 0.2\nscreen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output.find("Kelvane"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("✗ Clear Cache"), std::string::npos) << run.output;
}

TEST_F(ScriptFlowTest, APickedLimitIsMarkedShownAndSurvivesARestart) {
    // The button is tapped again after the pick so that the menu is open, with its mark moved,
    // when the screen is printed.
    SubprocessResult picked =
        run("press 4 1.2\n"
            "expect Kelvane\n"
            "tap 104.9 MB ▾\n"
            "expect Select a Cache Limit\n"
            "tap 314.6 MB\n"
            "expect 314.6 MB ▾\n"
            "tap 314.6 MB ▾\n"
            "expect ✓ 314.6 MB\n"
            "screen\n"
            "dismiss\n");
    ASSERT_EQ(picked.exitCode, 0) << picked.errors;
    EXPECT_EQ(linesWith(picked.output, "✓").size(), 1u) << picked.output;
    EXPECT_TRUE(filetree::exists(home + "/Library/Preferences/ph.telegra.Telegraph.plist"));

    // This second process gets the same home and no storeLimit call, so the 314.6 MB it shows can
    // only come from what the first run wrote there.
    SubprocessResult restarted =
        run("press 4 1.2\n"
            "expect 314.6 MB ▾\n"
            "tap 314.6 MB ▾\n"
            "expect Select a Cache Limit\n"
            "screen\n");
    ASSERT_EQ(restarted.exitCode, 0) << restarted.errors;
    const std::vector<std::string> marked = linesWith(restarted.output, "✓");
    ASSERT_EQ(marked.size(), 1u) << restarted.output;
    EXPECT_NE(marked[0].find("✓ 314.6 MB"), std::string::npos) << marked[0];
}

TEST_F(ScriptFlowTest, ClearCacheRemovesEveryPurgeableFileAndTheLogViewerShowsTheDeletions) {
    // Under the largest limit the automatic purge leaves both accounts alone.
    storeLimit(kLargestLimit);
    const auto expected = treeWithout({over, under});
    const MediaAccount& first = accounts[0];

    // Waiting for the full size first shows that the report was done before the clearing. The same
    // row then has up to 30 s to drop to the kept size, and only after that is the log opened.
    SubprocessResult run = this->run(
        "press 4 1.2\n"
        "expect \"" +
        formatSize(first.totalBytes) +
        " │\"\n"
        "tap Clear Cache\n"
        "expect You sure about it, homie?\n"
        "tap OK\n"
        "expect \"" +
        formatSize(first.keptBytes) +
        " │\" 30\n"
        "tap Check Debug Logs\n"
        "expect Debug Logs\n"
        "expect Deleted:\n"
        "screen\n"
        // The log queue appends in the order of the calls: once the last removal is in the
        // file, every one is.
        "expect-log \"Deleted: " +
        accounts.back().purgeable.back() + "\" 30\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(base), expected);
    // This is a lower bound because the viewer shows only as many log lines as fit on the screen.
    // The complete list is checked from the log file below.
    EXPECT_GE(linesWith(run.output, " - Deleted: " + home).size(), 3u) << run.output;
    // One line for each file removed, of both accounts.
    std::multiset<std::string> deleted;
    for (const std::string& line :
         linesWith(filetree::readText(home + "/Documents/zemryLogs.txt"), " - Deleted: ")) {
        // The marker " - Deleted: " is 12 characters long, so what remains is the path alone: "...
        // - Deleted: /h/a" gives "/h/a".
        deleted.insert(line.substr(line.find(" - Deleted: ") + 12));
    }
    // Multisets ignore the order of the removals but still count repeats, so a file logged twice
    // fails the comparison where plain sets would hide it.
    std::multiset<std::string> purgeable(over->purgeable.begin(), over->purgeable.end());
    purgeable.insert(under->purgeable.begin(), under->purgeable.end());
    EXPECT_EQ(deleted, purgeable);
}

TEST_F(ScriptFlowTest, CancelLeavesTheCacheAsItWas) {
    // With a smaller limit the automatic purge could change the tree by itself, and the comparison
    // at the end would no longer be about Cancel.
    storeLimit(kLargestLimit);
    const auto before = filetree::snapshot(base);

    // The half second after Cancel gives a clearing started by mistake time to show in the tree,
    // and the alert time to leave the screen.
    SubprocessResult run = this->run(
        "press 4 1.2\n"
        "tap Clear Cache\n"
        "expect Clear Cache?\n"
        "tap Cancel\n"
        "wait 0.5\n"
        "screen\n");

    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output.find("You sure about it"), std::string::npos) << run.output;
    EXPECT_EQ(filetree::snapshot(base), before);
}

TEST_F(ScriptFlowTest, TapOnARowActsAsEnterDoes) {
    // The "Max Cache Size" row opens its menu, whatever limit its button shows.
    storeLimit(kLargestLimit);

    // The row is tapped by its label both times, first while its button shows 1.07 GB and then
    // 314.6 MB. The mark in the reopened menu shows that the first pick took effect.
    SubprocessResult run = this->run(
        "press 4 1.2\n"
        "tap Max Cache Size\n"
        "expect Select a Cache Limit\n"
        "tap 314.6 MB\n"
        "tap Max Cache Size\n"
        "expect ✓ 314.6 MB\n");

    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

namespace {

struct EmptyHomeCase {
    std::string name;
    // Made in the home before kelvane-sim starts.
    std::vector<std::string> folders;
    std::vector<std::string> lines;  // each a status line's start
};

class EmptyHomeTest : public ::testing::TestWithParam<EmptyHomeCase> {};

}  // namespace

// A home with nothing to measure says where the app looked, and that the purge has nothing to
// clear.
TEST_P(EmptyHomeTest, SaysWhereItLookedAndThatThereIsNothingToClear) {
    TemporaryFolder home;
    for (const std::string& folder : GetParam().folders) {
        filetree::makeFolder(home / folder);
    }
    std::string script = "wait 0\n";
    for (const std::string& line : GetParam().lines) {
        // The line is quoted because it contains spaces and is followed by the seconds to wait.
        script += "expect-status \"" + line + "\" 10\n";
    }

    SubprocessResult run = runSim({"--home", home.path()}, script + "screen 200 30\n");

    // The exit code carries all the checks: an expectation that is not met in time makes the run
    // fail, and the errors then say which.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// The media line of the second case stops after "in " because the folder named next lies in a
// temporary home that differs from run to run.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyHomeTest,
    ::testing::Values(
        EmptyHomeCase{"NoDataFolder",
                      {},
                      {"Media   no telegram-data folder in Documents, Documents/AppGroup, "
                       "Documents/appgroup, Documents/appGroup of the home; the app has no "
                       "group.ph.telegra.Telegraph container",
                       "Purge   found nothing to clear: there is no telegram-data folder"}},
        EmptyHomeCase{"NoAccount",
                      {"Documents/telegram-data"},
                      {"Media   no account with a media folder in ",
                       "Purge   found nothing to clear: there is no account with a media folder"}}),
    CaseName());

}  // namespace kelvane
