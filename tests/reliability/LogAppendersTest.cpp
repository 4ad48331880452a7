// Several host processes that load the tweak append to one log file at once, as the host's app
// extensions do: each line lands whole at the end, none is lost, and each process's lines keep
// their order.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"

namespace kelvane {

using namespace std::chrono_literals;

class LogAppendersTest : public SandboxTest {};

TEST_F(LogAppendersTest, SeveralProcessesAppendingToOneLogLoseNoLineAndTearNone) {
    constexpr int kProcesses = 6;
    constexpr int kLines = 2000;
    filetree::makeFolder(inHome("Documents"));
    // Long lines make a torn one likelier.
    const std::string padding(200, 'x');
    std::vector<SubprocessResult> runs(kProcesses);
    {
        std::vector<std::jthread> hosts;
        for (int process = 0; process < kProcesses; ++process) {
            hosts.emplace_back([&, process] {
                // Each host stays until every host's lines are in the file.
                runs[process] = runSubprocess({KELVANE_TWEAK_HOST, KELVANE_TWEAK_PATH,
                                               "log-lines:" + std::to_string(kLines) + ":host-" +
                                                   std::to_string(process) + "-" + padding,
                                               "await-log:" + std::to_string(kProcesses * kLines)},
                                              {"HOME=" + home()}, 60s);
            });
        }
    }
    for (const SubprocessResult& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.errors;
    }

    const std::string text = filetree::readText(inHome("Documents/zemryLogs.txt"));
    const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - host-(\d+)-x{200} (\d+))");
    std::vector<int> nextLine(kProcesses, 0);
    int lines = 0;
    int malformed = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::smatch match;
        const std::string line = text.substr(start, end - start);
        if (!std::regex_match(line, match, form) || std::stoi(match[1]) >= kProcesses) {
            if (++malformed <= 3) {
                ADD_FAILURE() << "a torn line: " << line;
            }
        } else {
            int& expected = nextLine[std::stoi(match[1])];
            EXPECT_EQ(std::stoi(match[2]), expected) << "host " << match[1] << " out of order";
            expected = std::stoi(match[2]) + 1;
        }
        start = end + 1;
    }
    EXPECT_EQ(malformed, 0);
    EXPECT_EQ(lines, kProcesses * kLines);
    EXPECT_EQ(nextLine, std::vector<int>(kProcesses, kLines));
}

}  // namespace kelvane
