/*
 * Checks the lines that NSLog writes to standard error: their layout, their ending and their
 * wholeness when several threads log at once. The fixture points the process's standard error at a
 * file, the tests log and then read that file through captured(), and the destructor puts the
 * former stream back. While a test runs, other output to standard error lands in the same file.
 */
#include "platform/foundation/NSLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

// Sends standard error into a file for the life of the fixture.
class NSLogTest : public ::testing::Test {
  protected:
    NSLogTest() {
        const int file =
            ::open(capturePath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // EXPECT is used because the ASSERT macros return from the function, which GoogleTest does
        // not support in a constructor.
        EXPECT_GE(file, 0);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }

    ~NSLogTest() override {
        ::dup2(savedError_, STDERR_FILENO);
        ::close(savedError_);
    }

    std::string captured() const { return filetree::readText(capturePath_); }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        std::istringstream stream(text);
        // getline drops the line feed, and a final one adds no empty entry, so the number of
        // entries equals the number of lines written.
        for (std::string line; std::getline(stream, line);) {
            result.push_back(line);
        }
        return result;
    }

  private:
    TemporaryFolder folder_;
    std::string capturePath_ = folder_ / "stderr.txt";
    // Members are initialized in the order they are declared, before the constructor body, so this
    // duplicates the real standard error before it is redirected. Likewise, folder_ must stand
    // before capturePath_, which is built from it.
    int savedError_ = ::dup(STDERR_FILENO);
};

TEST_F(NSLogTest, WritesATimestampedLineNamingTheProcessAndThread) {
    NSLog("Failed to create directory %@: %@", std::string("/tmp/x"),
          std::string("Could not create the folder."));
    const std::string pid = std::to_string(getpid());
    const std::string tid = std::to_string(gettid());
    // The match covers the whole text, so nothing may come before or after the one line. The line
    // break inside the last raw string is the line feed that must end it.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )" +
                          std::string(program_invocation_short_name) + R"(\[)" + pid + ":" + tid +
                          R"(\] Failed to create directory /tmp/x: Could not create the folder\.
)");
    const std::string text = captured();
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(NSLogTest, EndsEachMessageWithOneLineFeed) {
    NSLog("without");
    // A message that already ends in a line feed gets no second one; otherwise four lines would be
    // counted. An empty message still writes its prefix.
    NSLog("with\n");
    NSLog("");
    const std::vector<std::string> written = lines(captured());
    ASSERT_EQ(written.size(), 3u);
    EXPECT_TRUE(written[0].ends_with("] without"));
    EXPECT_TRUE(written[1].ends_with("] with"));
    EXPECT_TRUE(written[2].ends_with("] "));
}

TEST_F(NSLogTest, LinesOfConcurrentThreadsNeverMix) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string padding(500, 'p');
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The loop counter is captured by value because it changes while the threads run. The
        // padding is captured by reference and outlives them, since they are joined below.
        threads.emplace_back([thread, &padding] {
            for (int line = 0; line < kLines; ++line) {
                NSLog("thread %d line %d %@ end", thread, line, padding);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    const std::regex expected(R"(.*\] thread (\d+) line (\d+) p{500} end)");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines(captured())) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, expected)) << line;
        seen.emplace(std::stoi(match[1]), std::stoi(match[2]));
    }
    // 8 threads with 200 lines each must give 1,600 different pairs, so a missing line shows even
    // when the others are well formed.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

}  // namespace

}  // namespace kelvane
