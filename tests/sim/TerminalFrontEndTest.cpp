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
        const std::string command = "sh -c 'echo $$ >" + processFile + "; exec " + environment +
                                    " " + KELVANE_SIM + " --home " + home.path() + "'; echo $? >" +
                                    exitStatus + ".part; stty -a >" + terminalSettings + "; mv " +
                                    exitStatus + ".part " + exitStatus;
        SubprocessResult made = tmux({"new-session", "-d", "-x", std::to_string(columns), "-y",
                                      std::to_string(rows), "-e", "TERM=screen", command});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        started = true;
        // The status lines, or word of a terminal too small for them.
        const std::string shown = awaitPane([](const std::string& text) {
            return holds(text, "Media   ") || holds(text, "at least");
        });
        ASSERT_TRUE(holds(shown, "Media   ") || holds(shown, "at least")) << shown;
    }

    std::string pane(bool withStyles = false) {
        std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "0"};
        if (withStyles) {
            arguments.insert(arguments.begin() + 2, "-e");
        }
        return tmux(arguments).output;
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
    std::string log;
    for (int i = 1; i <= 400; ++i) {
        log += "2026-01-01 00:00:00 - line " + std::to_string(i) + " of the log\n";
    }
    filetree::writeText(home / "Documents/zemryLogs.txt", log);
    start(80, 24);
    openSettings();
    sendAndSettle("Down");
    sendAndSettle("Down");
    sendAndSettle("Down");
    send("Enter");
    std::string shown = awaitText("line 1 of the log");
    ASSERT_TRUE(holds(shown, "Debug Logs")) << shown;

    send("End");
    shown = awaitText("line 400 of the log");
    EXPECT_TRUE(holds(shown, "line 400 of the log")) << shown;
    EXPECT_FALSE(holds(shown, "line 1 of the log")) << shown;
    send("PPage");
    shown = awaitGone("line 400 of the log");
    EXPECT_FALSE(holds(shown, "line 400 of the log")) << shown;
    send("Home");
    shown = awaitText("line 1 of the log");
    EXPECT_TRUE(holds(shown, "line 2 of the log")) << shown;
}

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
