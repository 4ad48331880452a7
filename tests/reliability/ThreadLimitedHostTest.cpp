// A host process that can start no more threads loads the tweak: from the start (the timer thread
// of the purge cannot start, nor the log's), or after start-up (the purge's hand-off to the
// background queue finds no worker, while the log's worker is there). Nothing is thrown into the
// host and it goes on; work without a thread is dropped: lines are lost, the purge does not run.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TelegramData.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct LimitCase {
    std::string name;
    // The host's set-up and commands around the tweak; "LIBRARY" stands for the tweak.
    std::vector<std::string> steps;
    std::vector<std::string> logged;
};

// The messages of a log file's lines, without their timestamps.
std::vector<std::string> messagesIn(const std::string& text) {
    std::vector<std::string> messages;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        messages.push_back(line.size() > 22 ? line.substr(22) : line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return messages;
}

class ThreadLimitedHostTest : public SandboxTest, public ::testing::WithParamInterface<LimitCase> {
  protected:
    ThreadLimitedHostTest() : data(inHome("Documents/telegram-data")) {
        data.addMedia("account-1", "telegram-cloud-document-1-1", 150'000'000);
    }

    TelegramData data;
};

TEST_P(ThreadLimitedHostTest, TheHostGoesOnAndWorkWithoutAThreadIsDropped) {
    std::vector<std::string> command{KELVANE_TWEAK_HOST};
    if (::geteuid() == 0) {
        // The limit binds only a user that is not root.
        const std::optional<uid_t> user = unlistedUserId();
        ASSERT_TRUE(user.has_value());
        handTreeTo(home(), *user);
        command.push_back("user:" + std::to_string(*user));
    }
    for (const std::string& step : GetParam().steps) {
        command.push_back(step == "LIBRARY" ? KELVANE_TWEAK_PATH : step);
    }
    // The limit is lifted before the host ends, only for what the run-time does at exit.
    command.push_back("threads-again");
    const auto before = filetree::snapshot(inHome("Documents/telegram-data"));

    SubprocessResult run = runSubprocess(command, {"HOME=" + home()}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = inHome("Documents/zemryLogs.txt");
    EXPECT_EQ(run.output, log + "\n") << "the host did not get past the purge's time";
    EXPECT_EQ(messagesIn(filetree::readText(log)), GetParam().logged);
    EXPECT_EQ(filetree::snapshot(inHome("Documents/telegram-data")), before)
        << "the purge ran without a thread";
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ThreadLimitedHostTest,
    ::testing::Values(LimitCase{"FromTheStart",
                                {"no-new-threads", "LIBRARY", "log:lost", "sleep:2.5", "path"},
                                {}},
                      LimitCase{"AfterStartUp",
                                {"LIBRARY", "log:first", "await-log:1", "no-new-threads",
                                 "sleep:2.5", "log:second", "await-log:2", "path"},
                                {"first", "second"}}),
    CaseName());

}  // namespace

}  // namespace kelvane
