// The interactive front end in a real terminal: tmux runs kelvane-sim, keys are sent to it and
// the pane is read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/sim/SimHarness.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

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

    void start() {
        SubprocessResult made =
            tmux({"new-session", "-d", "-x", "100", "-y", "30", "-e", "TERM=screen",
                  std::string(KELVANE_SIM) + " --home " + home.path() + "; echo $? >" + exitStatus +
                      ".part; mv " + exitStatus + ".part " + exitStatus});
        ASSERT_EQ(made.exitCode, 0) << made.errors;
        started = true;
    }

    std::string pane() { return tmux({"capture-pane", "-p", "-t", "0"}).output; }

    // Reads the pane until `holds` is true of it or `timeout` passes; gives the last pane.
    std::string awaitPane(const std::function<bool(const std::string&)>& holds,
                          std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string shown = pane();
        while (!holds(shown) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            shown = pane();
        }
        return shown;
    }

    std::string awaitText(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        return awaitPane(
            [&](const std::string& shown) { return shown.find(text) != std::string::npos; },
            timeout);
    }

    void send(const std::string& key) {
        ASSERT_EQ(tmux({"send-keys", "-t", "0", key}).exitCode, 0);
    }

    std::string tmuxProgram;
    TemporaryFolder home;
    TemporaryFolder tmuxFolder;
    std::string socket = tmuxFolder / "socket";
    // The shell in the pane writes kelvane-sim's exit status here.
    std::string exitStatus = tmuxFolder / "exit-status";
    bool started = false;
};

}  // namespace

TEST_F(TerminalFrontEndTest, HoldingFourFingersOpensTheSettingsScreenAndTheKeysDriveIt) {
    start();
    std::string shown = awaitText("Home    " + home.path());
    ASSERT_NE(shown.find("Home    " + home.path()), std::string::npos) << shown;
    EXPECT_NE(shown.find("f: four fingers"), std::string::npos) << shown;

    // Fingers lifted at once open nothing, also well after the second has passed.
    send("f");
    send("f");
    shown = awaitText("Kelvane", 1500ms);
    EXPECT_EQ(shown.find("Kelvane"), std::string::npos) << shown;

    // Held: the screen opens after a second, while the fingers are still down.
    send("f");
    shown = awaitText("Kelvane");
    ASSERT_NE(shown.find("Kelvane"), std::string::npos) << shown;
    EXPECT_NE(shown.find("4 fingers down"), std::string::npos) << shown;
    send("f");
    shown = awaitText("Clear Cache");
    EXPECT_NE(shown.find("✗ Clear Cache"), std::string::npos) << shown;
    EXPECT_NE(shown.find("⌕ Check Debug Logs"), std::string::npos) << shown;

    // Down to the limit button, Enter opens its menu, Esc closes it.
    send("Down");
    send("Down");
    send("Enter");
    shown = awaitText("Select a Cache Limit");
    ASSERT_NE(shown.find("Select a Cache Limit"), std::string::npos) << shown;
    send("Escape");
    shown = awaitPane([](const std::string& text) {
        return text.find("Select a Cache Limit") == std::string::npos;
    });
    EXPECT_EQ(shown.find("Select a Cache Limit"), std::string::npos) << shown;

    // Esc at the settings screen's root dismisses it; q quits.
    send("Escape");
    shown = awaitPane(
        [](const std::string& text) { return text.find("Kelvane") == std::string::npos; });
    EXPECT_EQ(shown.find("Clear Cache"), std::string::npos) << shown;
    send("q");
    awaitPane([&](const std::string&) { return filetree::exists(exitStatus); });
    EXPECT_EQ(filetree::exists(exitStatus) ? filetree::readText(exitStatus) : "", "0\n");
}
