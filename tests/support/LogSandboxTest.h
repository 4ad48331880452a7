#pragma once

// A sandbox test that reads the diagnostic log. Each test has a fresh log state, so the log's
// location is settled anew in its own sandbox by its first line or logFilePath call. Only for
// test programs that link the log.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/FileTree.h"
#include "tests/support/FreshLogState.h"
#include "tests/support/LogQueueDrain.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

class LogSandboxTest : public SandboxTest {
  protected:
    std::string documentsLog() const { return inHome("Documents/zemryLogs.txt"); }

    // Waits until every line logged so far has been written.
    static void drainLog() {
        EXPECT_TRUE(LogQueueDrain::wait(std::chrono::seconds(10))) << "the log queue did not drain";
    }

    // The messages in the log file at `path`, oldest first, once the queue has drained. Every
    // line must be "yyyy-MM-dd HH:mm:ss - " and the message; the file must end with a line feed.
    static std::vector<std::string> loggedMessages(const std::string& path) {
        drainLog();
        if (!filetree::exists(path)) {
            ADD_FAILURE() << "no log file at " << path;
            return {};
        }
        const std::string text = filetree::readText(path);
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is cut: " << text;
        static const std::regex timestamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - )");
        std::vector<std::string> messages;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(start, end - start);
            if (line.size() < 22 || !std::regex_match(line.substr(0, 22), timestamp)) {
                ADD_FAILURE() << "not a log line: " << line;
                messages.push_back(line);
            } else {
                messages.push_back(line.substr(22));
            }
            start = end + 1;
        }
        return messages;
    }

  private:
    FreshLogState log_;
};

}  // namespace kelvane
