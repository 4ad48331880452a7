// The interactive front end in a real terminal: tmux runs kelvane-sim, keys are sent to it and
// the pane is read back.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sim/HelpOverlay.h"
#include "tests/sim/SimHarness.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The path of tmux, or empty when it is not installed.
std::string tmuxPath() {
    SubprocessResult found = runSubprocess({"/bin/sh", "-c", "command -v tmux"}, {}, 10s);
    std::string path = found.exitCode == 0 ? found.output : "";
    while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) {
        path.pop_back();
    }
    return path;
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TerminalFrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tmuxProgram = tmuxPath();
        if (tmuxProgram.empty()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        ASSERT_EQ(runSim({"--make-demo", home.path()}, "").exitCode, 0);
    }

    void TearDown() override {
        if (started) {
            tmux({"kill-server"});
        }
    }

    SubprocessResult tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {tmuxProgram, "-S", socket});
        return runSubprocess(arguments, {}, 10s);
    }

    // Starts kelvane-sim in a pane of `columns` by `rows`. The shell writes its process id before
    // it becomes kelvane-sim, and afterwards its exit status and the terminal's settings.
    void start(int columns = 100, int rows = 30, const std::string& environment = "") {
        startPane(columns, rows, environment);
        // The status lines, or word of a terminal too small for them.
        const std::string shown = awaitPane([](const std::string& text) {
            return holds(text, "Media   ") || holds(text, "at least");
        });
        ASSERT_TRUE(holds(shown, "Media   ") || holds(shown, "at least")) << shown;
    }

    void startPane(int columns, int rows, const std::string& environment) {
        const std::string command = "sh -c 'echo $$ >" + processFile + "; exec " + environment +
                                    " " + KELVANE_SIM + " --home " + home.path() + "'; echo $? >" +
                                    exitStatus + ".part; stty -a >" + terminalSettings + "; mv " +
                                    exitStatus + ".part " + exitStatus + "; echo the shell goes on";
        SubprocessResult made = tmux({"new-session", "-d", "-x", std::to_string(columns), "-y",
                                      std::to_string(rows), "-e", "TERM=screen", command});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        started = true;
        // The pane stays once the shell has ended, to be read.
        ASSERT_EQ(tmux({"set-option", "-w", "-t", "0", "remain-on-exit", "on"}).exitCode, 0);
    }

    // Waits until no fingers are held down any more.
    std::string awaitFingersUp() {
        return awaitPane([](const std::string& shown) { return !holds(shown, "fingers down"); });
    }

    // The rule under the window, with the footer on it.
    std::string footer(const std::string& shown) {
        const std::vector<std::string> rules = linesWith(shown, "── ");
        return rules.empty() ? "" : rules.back();
    }

    // Writes a log of `count` numbered lines, every 50th a deletion, and opens it in the viewer.
    void openLongLog(int columns = 80, int rows = 24, int count = 400) {
        std::string log;
        for (int i = 1; i <= count; ++i) {
            log += "2026-01-01 00:00:00 - line " + std::to_string(i) + " of the log" +
                   (i % 50 == 0 ? " Deleted: x" : "") + "\n";
        }
        filetree::writeText(home / "Documents/zemryLogs.txt", log);
        start(columns, rows);
        openSettings();
        sendAndSettle("Down");
        sendAndSettle("Down");
        send("Enter");
        const std::string shown = awaitText("line 1 of the log");
        ASSERT_TRUE(holds(shown, "Debug Logs")) << shown;
    }

    std::string pane(bool withStyles = false) {
        std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "0"};
        if (withStyles) {
            arguments.insert(arguments.begin() + 2, "-e");
        }
        return tmux(arguments).output;
    }

    // What the pane shows once its shell has ended, with what scrolled out of it.
    std::string paneAfterTheEnd() {
        return tmux({"capture-pane", "-p", "-S", "-", "-t", "0"}).output;
    }

    // Reads the pane until `test` is true of it or `timeout` passes; gives the last pane.
    std::string awaitPane(const std::function<bool(const std::string&)>& test,
                          std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string shown = pane();
        while (!test(shown) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            shown = pane();
        }
        return shown;
    }

    // A look may catch a frame half drawn, so the text counts once two looks in a row agree.
    std::string awaitText(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        std::string last;
        return awaitPane(
            [&](const std::string& shown) {
                const bool settled = shown == last && holds(shown, text);
                last = shown;
                return settled;
            },
            timeout);
    }

    std::string awaitGone(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        return awaitPane([&](const std::string& shown) { return !holds(shown, text); }, timeout);
    }

    void send(const std::string& key) {
        ASSERT_EQ(tmux({"send-keys", "-t", "0", key}).exitCode, 0);
    }

    // Sends the keys in one go, as a quick typist or a paste would.
    void sendAtOnce(const std::vector<std::string>& keys) {
        std::vector<std::string> arguments = {"send-keys", "-t", "0"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        ASSERT_EQ(tmux(arguments).exitCode, 0);
    }

    // Sends a key and waits until the pane changes (for at most a second).
    void sendAndSettle(const std::string& key) {
        const std::string before = pane();
        send(key);
        awaitPane([&](const std::string& shown) { return shown != before; }, 1s);
    }

    std::string awaitExit() {
        awaitPane([&](const std::string&) { return filetree::exists(exitStatus); });
        return filetree::exists(exitStatus) ? filetree::readText(exitStatus) : "";
    }

    // kelvane-sim ended with `status` and left the terminal in canonical mode with echo.
    void expectEndedRestoringTheTerminal(const std::string& status) {
        EXPECT_EQ(awaitExit(), status);
        const std::string settings = filetree::readText(terminalSettings);
        EXPECT_TRUE(holds(settings, " icanon")) << settings;
        EXPECT_TRUE(holds(settings, " echo ")) << settings;
    }

    // Opens the settings screen with the four-finger hold.
    void openSettings() {
        send("f");
        const std::string shown = awaitText("Max Cache Size");
        ASSERT_TRUE(holds(shown, "Kelvane")) << shown;
    }

    std::string tmuxProgram;
    TemporaryFolder home;
    TemporaryFolder tmuxFolder;
    std::string socket = tmuxFolder / "socket";
    std::string processFile = tmuxFolder / "process";
    std::string exitStatus = tmuxFolder / "exit-status";
    std::string terminalSettings = tmuxFolder / "stty";
    bool started = false;
};

}  // namespace

TEST_F(TerminalFrontEndTest, APressOfFHoldsFourFingersThatLiftByThemselves) {
    start();
    EXPECT_TRUE(holds(pane(), "f: hold four fingers (a second opens the settings)")) << pane();

    send("f");
    std::string shown = awaitText("4 fingers down");
    EXPECT_TRUE(holds(shown, "they lift by themselves (F keeps them down)")) << shown;
    shown = awaitText("Kelvane");
    ASSERT_TRUE(holds(shown, "Kelvane")) << shown;
    shown = awaitText("f: hold four fingers", 3s);
    EXPECT_FALSE(holds(shown, "fingers down")) << shown;
    send("Escape");
    shown = awaitGone("Kelvane");
    EXPECT_FALSE(holds(shown, "Max Cache Size")) << shown;

    // F keeps them down until F comes again.
    send("F");
    shown = awaitText("Kelvane");
    std::this_thread::sleep_for(2s);
    shown = pane();
    EXPECT_TRUE(holds(shown, "4 fingers kept down")) << shown;
    send("F");
    shown = awaitText("f: hold four fingers");
    EXPECT_FALSE(holds(shown, "fingers kept down")) << shown;

    send("q");
    EXPECT_EQ(awaitExit(), "0\n");
}

TEST_F(TerminalFrontEndTest, AtSixtyByFifteenEveryRowAndEveryLimitCanBeReachedByKeys) {
    start(60, 15);
    openSettings();
    std::string shown = pane();
    // Too short for the whole screen: the last row is out of sight until the focus goes there.
    EXPECT_FALSE(holds(shown, "Check Debug Logs")) << shown;
    for (int i = 0; i < 3; ++i) {
        sendAndSettle("Down");
    }
    shown = awaitText("Check Debug Logs");
    ASSERT_TRUE(holds(shown, "Check Debug Logs")) << shown;
    // The log viewer shows its title and the way back.
    send("Enter");
    shown = awaitText("‹ Kelvane");
    ASSERT_TRUE(holds(shown, "‹ Kelvane")) << shown;
    // Back, the focus is where it was: Enter opens the log viewer again.
    send("Escape");
    shown = awaitGone("‹ Kelvane");
    EXPECT_TRUE(holds(shown, "Check Debug Logs")) << shown;
    send("Enter");
    shown = awaitText("‹ Kelvane");
    ASSERT_TRUE(holds(shown, "‹ Kelvane")) << shown;
    send("Escape");
    awaitGone("‹ Kelvane");

    // Up to the "Max Cache Size" row, whose Enter opens the limit menu. Each time the menu
    // opens on the marked item; Down and Enter pick the next, and the focus stays on the row.
    sendAndSettle("Up");
    const std::vector<std::string> limits = {"104.9 MB", "209.7 MB", "314.6 MB", "419.4 MB",
                                             "524.3 MB", "629.1 MB", "734 MB",   "838.9 MB",
                                             "943.7 MB", "1.07 GB"};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        SCOPED_TRACE(limits[i]);
        send("Enter");
        shown = awaitText("Select a Cache Limit");
        ASSERT_TRUE(holds(shown, "Select a Cache Limit")) << shown;
        if (i > 0) {
            EXPECT_TRUE(holds(shown, "✓ " + limits[i - 1])) << shown;
            sendAndSettle("Down");
        }
        send("Enter");
        shown = awaitText(limits[i] + " ▾");
        EXPECT_TRUE(holds(shown, limits[i] + " ▾")) << shown;
        EXPECT_FALSE(holds(shown, "Select a Cache Limit")) << shown;
    }
    // Esc closes a menu and leaves the focus there too.
    send("Enter");
    awaitText("Select a Cache Limit");
    send("Escape");
    shown = awaitGone("Select a Cache Limit");
    send("Enter");
    shown = awaitText("Select a Cache Limit");
    EXPECT_TRUE(holds(shown, "✓ 1.07 GB")) << shown;
}

struct FooterCase {
    std::string name;
    int columns;
    std::vector<std::string> keys;  // to the screen, each sent once the screen has settled
    std::string shownWhen;          // what the screen shows once there
    std::vector<std::string> offered;
    std::vector<std::string> notOffered;
};

class FooterTest : public TerminalFrontEndTest, public ::testing::WithParamInterface<FooterCase> {};

// The footer offers the keys that work on the screen shown, as many as fit, q kept longest.
TEST_P(FooterTest, OffersTheKeysThatWorkOnTheScreenShown) {
    const FooterCase& tested = GetParam();
    start(tested.columns, 24);
    for (const std::string& key : tested.keys) {
        sendAndSettle(key);
        awaitFingersUp();
    }
    const std::string shown = awaitText(tested.shownWhen);
    ASSERT_TRUE(holds(shown, tested.shownWhen)) << shown;
    const std::string rule = footer(shown);
    for (const std::string& key : tested.offered) {
        EXPECT_TRUE(holds(rule, key)) << key << "\n" << shown;
    }
    for (const std::string& key : tested.notOffered) {
        EXPECT_FALSE(holds(rule, key)) << key << "\n" << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FooterTest,
    ::testing::Values(
        FooterCase{"Start",
                   80,
                   {},
                   "Media   ",
                   {"f: hold four fingers (a second opens the settings)", "?: keys", "q: quit"},
                   {}},
        FooterCase{"StartNarrow", 30, {}, "Media   ", {"f: settings", "q: quit"}, {"F: "}},
        FooterCase{"Settings",
                   80,
                   {"f"},
                   "Max Cache Size",
                   {"↑↓: rows", "Enter: open", "Esc: close", "q: quit"},
                   {"f: "}},
        FooterCase{"SettingsNarrow", 40, {"f"}, "Max Cache", {"q: quit", "↑↓"}, {"f: "}},
        FooterCase{"Menu",
                   80,
                   {"f", "Down", "Enter"},
                   "Select a Cache Limit",
                   {"Enter: pick", "Esc: close", "q: quit"},
                   {"f: "}},
        FooterCase{
            "Alert", 80, {"f", "Enter"}, "Clear Cache?", {"Enter: choose", "Esc: cancel"}, {"f: "}},
        FooterCase{"LogViewer",
                   80,
                   {"f", "Down", "Down", "Enter"},
                   "Debug Logs",
                   {"/: search", "q: back", "1 line"},
                   {"f: ", "q: quit"}}),
    CaseName());

TEST_F(TerminalFrontEndTest, UpAndDownMoveBetweenRowsAndRightReachesTheRowsButton) {
    start(80, 24);
    openSettings();
    // Down, Down, Enter from the top: the third row, the logs.
    sendAndSettle("Down");
    sendAndSettle("Down");
    send("Enter");
    std::string shown = awaitText("Debug Logs");
    ASSERT_TRUE(holds(shown, "‹ Kelvane")) << shown;
    send("Escape");
    awaitGone("‹ Kelvane");
    // Up to the limit row and Right to its button, whose Enter opens the menu too.
    sendAndSettle("Up");
    sendAndSettle("Right");
    send("Enter");
    shown = awaitText("Select a Cache Limit");
    EXPECT_TRUE(holds(shown, "Select a Cache Limit")) << shown;
}

TEST_F(TerminalFrontEndTest, HomeEndAndThePageKeysMoveTheFocusInTheLimitMenu) {
    start(80, 24);
    openSettings();
    const std::vector<std::pair<std::vector<std::string>, std::string>> picks = {
        {{"End"}, "1.07 GB ▾"},
        {{"Home"}, "104.9 MB ▾"},
        {{"NPage"}, "1.07 GB ▾"},
        {{"End", "PPage"}, "104.9 MB ▾"},
    };
    sendAndSettle("Down");
    for (const auto& [keys, button] : picks) {
        SCOPED_TRACE(button);
        send("Enter");
        ASSERT_TRUE(holds(awaitText("Select a Cache Limit"), "Select a Cache Limit"));
        for (const std::string& key : keys) {
            sendAndSettle(key);
        }
        send("Enter");
        const std::string shown = awaitText(button);
        EXPECT_TRUE(holds(shown, button)) << shown;
        EXPECT_FALSE(holds(shown, "Select a Cache Limit")) << shown;
    }
}

TEST_F(TerminalFrontEndTest, TheToolkitsMessagesWaitForTheEndOnStandardError) {
    start(100, 30);
    openSettings();
    awaitFingersUp();
    // Four fingers again on the window under the settings screen: the toolkit says it cannot
    // present another.
    send("f");
    awaitText("4 fingers down");
    const std::string shown = awaitText("f: ", 5s);
    EXPECT_FALSE(holds(shown, "Attempt to present")) << shown;
    send("q");
    EXPECT_EQ(awaitExit(), "0\n");
    awaitText("the shell goes on");
    const std::string after = paneAfterTheEnd();
    EXPECT_TRUE(holds(after, "Attempt to present")) << after;
}

TEST_F(TerminalFrontEndTest, KeysTypedAheadActOnTheScreenTheKeyBeforeThemLeft) {
    start(80, 24);
    openSettings();
    // To the "Max Cache Size" row, its menu, the item after the marked one, and pick it.
    sendAtOnce({"Down", "Enter", "Down", "Enter"});
    std::string shown = awaitText("209.7 MB ▾");
    EXPECT_TRUE(holds(shown, "209.7 MB ▾")) << shown;
    EXPECT_FALSE(holds(shown, "Select a Cache Limit")) << shown;

    // Up to "Clear Cache", its confirmation, OK and Enter: the account under the limit, which
    // the automatic purge leaves alone, is cleared.
    ASSERT_TRUE(holds(shown, "29.1 MB")) << shown;
    sendAtOnce({"Up", "Enter", "Right", "Enter"});
    shown = awaitGone("29.1 MB");
    EXPECT_FALSE(holds(shown, "29.1 MB")) << shown;
    EXPECT_FALSE(holds(shown, "Clear Cache?")) << shown;
}

TEST_F(TerminalFrontEndTest, HomeAndEndGoToTheStartAndTheEndOfALongLog) {
    openLongLog();

    send("End");
    std::string shown = awaitText("line 400 of the log");
    EXPECT_TRUE(holds(shown, "line 400 of the log")) << shown;
    EXPECT_FALSE(holds(shown, "line 1 of the log")) << shown;
    send("PPage");
    shown = awaitGone("line 400 of the log");
    EXPECT_FALSE(holds(shown, "line 400 of the log")) << shown;
    send("Home");
    shown = awaitText("line 1 of the log");
    EXPECT_TRUE(holds(shown, "line 2 of the log")) << shown;
}

struct PagerCase {
    std::string name;
    std::vector<std::string> keys;  // each sent once the screen has settled
    std::string top;                // the first line of the log shown then
    std::string footer;             // on the rule
};

class PagerKeysTest : public TerminalFrontEndTest,
                      public ::testing::WithParamInterface<PagerCase> {};

// The log viewer reads as a pager does; 14 lines of the log are shown at 80 by 24.
TEST_P(PagerKeysTest, MoveThroughTheLogAsAPagerDoes) {
    openLongLog();
    for (const std::string& key : GetParam().keys) {
        sendAndSettle(key);
    }
    const std::string shown = awaitText(GetParam().footer);
    const std::vector<std::string> lines = linesWith(shown, " of the log");
    ASSERT_FALSE(lines.empty()) << shown;
    EXPECT_TRUE(lines.front().starts_with(GetParam().top)) << shown;
    EXPECT_TRUE(holds(footer(shown), GetParam().footer)) << shown;
}

const std::string kLine = "2026-01-01 00:00:00 - line ";

INSTANTIATE_TEST_SUITE_P(
    Keys, PagerKeysTest,
    ::testing::Values(
        PagerCase{"SpacePagesDown", {"Space"}, kLine + "14 ", "lines 14-27 of 400 (6%)"},
        PagerCase{"FPagesDown", {"f", "f"}, kLine + "27 ", "lines 27-40 of 400"},
        PagerCase{"BPagesUp", {"G", "b"}, kLine + "374 ", "lines 374-387 of 400 (96%)"},
        PagerCase{"JAndKScroll", {"j", "j", "j", "k"}, kLine + "3 ", "lines 3-16"},
        PagerCase{"GoesToTheEndAndBack", {"G", "g"}, kLine + "1 ", "lines 1-14 of 400 (3%)"},
        PagerCase{"EndIsAtOneHundredPercent", {"G"}, kLine + "387 ", "(100%)"},
        PagerCase{"SearchPutsTheMatchOnTop",
                  {"/", "l", "i", "n", "e", " ", "2", "5", "0", " ", "Enter"},
                  kLine + "250 ",
                  "lines 250-263"},
        PagerCase{"NextAndPreviousMatch",
                  {"/", "D", "e", "l", "Enter", "n", "n", "N"},
                  kLine + "100 ",
                  "lines 100-113"},
        // Without capitals the search takes either case.
        PagerCase{"SmartCase", {"/", "d", "e", "l", "Enter"}, kLine + "50 ", "lines 50-63"},
        PagerCase{"SearchGoesRoundTheEnd",
                  {"G", "/", "l", "i", "n", "e", " ", "7", " ", "Enter"},
                  kLine + "7 ",
                  "search went on from the start"},
        PagerCase{
            "NotFound", {"/", "x", "y", "z", "z", "y", "Enter"}, kLine + "1 ", "not found: xyzzy"}),
    CaseName());

// Line numbers of a log past a thousand lines are grouped, as the status lines group counts.
TEST_F(TerminalFrontEndTest, TheLogViewerGroupsLineNumbersByThousands) {
    openLongLog(80, 24, 1500);
    send("End");
    const std::string shown = awaitText("(100%)");
    EXPECT_TRUE(holds(footer(shown), "lines 1,487-1,500 of 1,500 (100%)")) << shown;
}

TEST_F(TerminalFrontEndTest, QIntheLogViewerGoesBackAndQuitsOnlyElsewhere) {
    openLongLog();
    send("q");
    // The settings screen has a "Check Debug Logs" row: the log's lines are what goes.
    awaitGone(" of the log");
    std::string shown = awaitText("Max Cache Size");
    EXPECT_TRUE(holds(shown, "Max Cache Size")) << shown;
    EXPECT_FALSE(filetree::exists(exitStatus));
    send("q");
    EXPECT_EQ(awaitExit(), "0\n");
}

class LeavingTheLogViewerTest : public TerminalFrontEndTest,
                                public ::testing::WithParamInterface<std::string> {};

// A search under way is about the log: typed ahead of it, a key that leaves the viewer ends it,
// and the settings screen neither says what it found nor takes the next Esc to stop it.
TEST_P(LeavingTheLogViewerTest, EndsTheSearchUnderWay) {
    openLongLog();
    sendAtOnce({"/", "x", "y", "z", "z", "y", "Enter", GetParam()});
    awaitGone(" of the log");
    std::string shown = awaitText("Max Cache Size");
    EXPECT_FALSE(holds(footer(shown), "xyzzy")) << shown;
    send("Escape");
    shown = awaitGone("Max Cache Size");
    EXPECT_FALSE(holds(shown, "Kelvane")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingTheLogViewerTest, ::testing::Values("q", "BSpace"),
                         [](const auto& key) { return key.param; });

TEST_F(TerminalFrontEndTest, QuestionMarkAndF1ListEveryKey) {
    start(100, 40);
    for (const char* key : {"?", "F1"}) {
        SCOPED_TRACE(key);
        send(key);
        const std::string shown = awaitText("Keys of kelvane-sim");
        for (const auto& [name, meaning] : HelpOverlay::keys()) {
            EXPECT_TRUE(holds(shown, name)) << name << "\n" << shown;
        }
        EXPECT_TRUE(holds(shown, "a hold of one second opens the settings")) << shown;
        send("Escape");
        EXPECT_FALSE(holds(awaitGone("Keys of kelvane-sim"), "Keys of kelvane-sim"));
    }
}

TEST_F(TerminalFrontEndTest, ATerminalTooSmallSaysHowLargeItMustBe) {
    start(20, 6);
    std::string shown = awaitText("30x8");
    EXPECT_TRUE(holds(shown, "at least")) << shown;
    ASSERT_EQ(tmux({"resize-window", "-t", "0", "-x", "60", "-y", "15"}).exitCode, 0);
    shown = awaitText("Media   ");
    EXPECT_FALSE(holds(shown, "at least")) << shown;
}

TEST_F(TerminalFrontEndTest, AtThirtyFiveColumnsValuesStayWholeAndEveryCutIsMarked) {
    start(35, 14);
    openSettings();
    const std::string shown = awaitText("104.9 MB ▾");
    const std::vector<std::string> limitRow = linesWith(shown, "104.9 MB ▾");
    ASSERT_EQ(limitRow.size(), 1u) << shown;
    EXPECT_TRUE(holds(limitRow[0], "⚙ Max Cache S…  104.9 MB ▾")) << shown;
    // The account's size before its long name.
    const std::vector<std::string> media = linesWith(shown, "Media   ");
    ASSERT_EQ(media.size(), 1u) << shown;
    EXPECT_TRUE(media[0].starts_with("Media   29.1 MB, 76 entries  a")) << media[0];
    EXPECT_TRUE(media[0].ends_with("…")) << media[0];
}

struct RefusedTerminal {
    std::string name;
    std::string term;
};

class RefusedTerminalTest : public TerminalFrontEndTest,
                            public ::testing::WithParamInterface<RefusedTerminal> {};

// A terminal the front end cannot draw on is one line naming --script, before anything starts.
TEST_P(RefusedTerminalTest, IsOneLineThatNamesScript) {
    startPane(200, 24, "env TERM=" + GetParam().term);
    EXPECT_EQ(awaitExit(), "1\n");
    awaitText("the shell goes on");
    const std::string shown = paneAfterTheEnd();
    const std::vector<std::string> said = linesWith(shown, "kelvane-sim: ");
    ASSERT_EQ(said.size(), 1u) << shown;
    EXPECT_TRUE(holds(said[0], "cannot use the terminal (TERM=" + GetParam().term + ")")) << shown;
    EXPECT_TRUE(holds(shown, "--script")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Terms, RefusedTerminalTest,
                         ::testing::Values(RefusedTerminal{"Dumb", "dumb"},
                                           RefusedTerminal{"Empty", ""},
                                           RefusedTerminal{"Unknown", "no-such-terminal"}),
                         CaseName());

TEST_F(TerminalFrontEndTest, ATerminalWithoutAScreenOfItsOwnIsLeftOnAFreshLine) {
    start(80, 24, "env TERM=vt100");
    send("q");
    EXPECT_EQ(awaitExit(), "0\n");
    // The shell's next line goes below the last status line, not over it.
    const std::string shown = awaitText("the shell goes on");
    EXPECT_TRUE(holds(shown, "Home    " + home.path() + "\nthe shell goes on")) << shown;
}

TEST_F(TerminalFrontEndTest, CtrlCExitsWith130AndRestoresTheTerminal) {
    start();
    openSettings();
    send("C-c");
    expectEndedRestoringTheTerminal("130\n");
}

TEST_F(TerminalFrontEndTest, AHangUpRestoresTheTerminalAndEndsIt) {
    start();
    const pid_t process = std::stoi(filetree::readText(processFile));
    ASSERT_EQ(::kill(process, SIGHUP), 0);
    expectEndedRestoringTheTerminal("129\n");
}

TEST_F(TerminalFrontEndTest, TheTrashGlyphIsRedAndTheLimitButtonBlue) {
    start();
    openSettings();
    const std::string styled = pane(true);
    EXPECT_TRUE(holds(styled, "\x1b[31m")) << styled;
    EXPECT_TRUE(holds(styled, "\x1b[34m")) << styled;
}

TEST_F(TerminalFrontEndTest, NoColorLeavesTheColoursOffAndTheFocusInReverseVideo) {
    start(100, 30, "env NO_COLOR=1");
    openSettings();
    const std::string styled = pane(true);
    EXPECT_FALSE(holds(styled, "\x1b[31m")) << styled;
    EXPECT_FALSE(holds(styled, "\x1b[34m")) << styled;
    EXPECT_TRUE(holds(styled, ";7m")) << styled;
}

}  // namespace kelvane
