#include "log/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "log/LogQueue.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/UnicodeConversion.h"
#include "tests/reliability/FileSizeLimit.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/HeldLogQueue.h"
#include "tests/support/LogSandboxTest.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The fields run from year to second with fixed widths, so comparing two stamps as strings
// compares their times.
std::string nowStamp() {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.stringFromDate(NSDate::date());
}

class DiagnosticLogTest : public LogSandboxTest {
  protected:
    DiagnosticLogTest() { filetree::makeFolder(inHome("Documents")); }

    // Tests call this straight after customLog, so they rely on loggedMessages to let the queue
    // finish before it reads.
    std::vector<std::string> messages() const { return loggedMessages(documentsLog()); }
};

struct LineCase {
    std::string name;
    // A variadic call cannot be stored with its arguments, so each case wraps its own in a
    // function that the test runs.
    std::function<void()> log;
    std::string message;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LogLineTest : public DiagnosticLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LogLineTest, IsTheTimestampADashAndTheMessageEndedByOneLineFeed) {
    GetParam().log();
    drainLog();
    const std::string text = filetree::readText(documentsLog());
    ASSERT_GE(text.size(), 19u) << text;
    EXPECT_TRUE(
        std::regex_match(text.substr(0, 19), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << text;
    EXPECT_EQ(text.substr(19), " - " + GetParam().message + "\n");
    EXPECT_TRUE(isWellFormedUTF8(text)) << "not UTF-8: " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LogLineTest,
    ::testing::Values(
        LineCase{"NoPlaceholders", [] { customLog("AppGroup does not exist."); },
                 "AppGroup does not exist."},
        LineCase{"Empty", [] { customLog(""); }, ""},
        LineCase{
            "StringPlaceholders",
            [] { customLog("Failed to delete %@: %@", "/m/telegram-cloud-document-1", "Busy."); },
            "Failed to delete /m/telegram-cloud-document-1: Busy."},
        LineCase{"NullString", [] { customLog("Deleted: %@", static_cast<const char*>(nullptr)); },
                 "Deleted: (null)"},
        LineCase{"PrintfConversions",
                 [] { customLog("%d files, %5.1f%%, %s, %#x, %-3c|", 3, 12.345, "ok", 255, 'z'); },
                 "3 files,  12.3%, ok, 0xff, z  |"},
        LineCase{"ValuesAreNotFormats", [] { customLog("%@", "100% done %d %@"); },
                 "100% done %d %@"},
        LineCase{"LineBreaksAreEscaped", [] { customLog("first\nsecond\r\n%@", "C:\\third"); },
                 "first\\nsecond\\r\\nC:\\\\third"},
        LineCase{"ValidUTF8StaysAsItIs",
                 [] { customLog("Deleted: %@", "/m/caf\u00e9 \u2713 \U0001F600"); },
                 "Deleted: /m/caf\u00e9 \u2713 \U0001F600"},
        // A file name on Linux may hold any bytes; the log file must stay UTF-8 all the same.
        LineCase{"InvalidBytesBecomeReplacementCharacters",
                 [] { customLog("Deleted: %@", "/m/telegram-cloud-document-\xff\xfe-1"); },
                 "Deleted: /m/telegram-cloud-document-\uFFFD\uFFFD-1"},
        LineCase{"ATruncatedSequenceIsReplaced", [] { customLog("Deleted: %@", "/m/a\xe2\x82"); },
                 "Deleted: /m/a\uFFFD\uFFFD"}),
    CaseName());

TEST_F(DiagnosticLogTest, CallersNeverWaitAndTheFileIsPreparedOnTheQueue) {
    HeldLogQueue gate;
    // All the calls must return while nothing can be written.
    std::future<void> calls = std::async(std::launch::async, [] {
        for (int i = 0; i < 200; ++i) {
            customLog("line %d", i);
        }
    });
    ASSERT_EQ(calls.wait_for(10s), std::future_status::ready) << "customLog waited";
    // The log path initialisation has not run on the callers' thread.
    EXPECT_FALSE(filetree::exists(documentsLog()));
    gate.release();

    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        expected.push_back("line " + std::to_string(i));
    }
    EXPECT_EQ(messages(), expected);
}

TEST_F(DiagnosticLogTest, TheTimestampIsTakenWhenTheLineIsWritten) {
    HeldLogQueue gate;
    const std::string called = nowStamp();
    customLog("late");
    // Bounded wait for the clock to pass into the next second.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (nowStamp() == called && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string released = nowStamp();
    ASSERT_NE(released, called);
    gate.release();
    drainLog();
    const std::string text = filetree::readText(documentsLog());
    EXPECT_GE(text.substr(0, 19), released) << text;
}

TEST_F(DiagnosticLogTest, ALineInALaterSecondCarriesThatSecond) {
    customLog("first");
    drainLog();
    const std::string firstStamp = filetree::readText(documentsLog()).substr(0, 19);
    // Bounded wait for the clock to pass into the next second.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (nowStamp() == firstStamp && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string later = nowStamp();
    ASSERT_NE(later, firstStamp);
    customLog("second");
    drainLog();
    const std::string text = filetree::readText(documentsLog());
    const std::string secondLine = text.substr(text.find('\n') + 1);
    EXPECT_GE(secondLine.substr(0, 19), later) << text;
}

// The manual purge knows its lines are written when work it submits to the log queue after them
// has run.
TEST_F(DiagnosticLogTest, WorkSubmittedToTheQueueAfterALineRunsOnceTheLineIsWritten) {
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::atomic<int> missing{0};
    std::atomic<int> checked{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t, path = documentsLog()] {
                for (int i = 0; i < kLines; ++i) {
                    const std::string line =
                        " - thread " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                    customLog("thread %d line %d", t, i);
                    dispatch_async(logQueue(), [&, line, path] {
                        if (filetree::readText(path).find(line) == std::string::npos) {
                            ++missing;
                        }
                        ++checked;
                    });
                }
            });
        }
    }
    drainLog();
    EXPECT_EQ(checked.load(), kThreads * kLines);
    EXPECT_EQ(missing.load(), 0);
}

TEST_F(DiagnosticLogTest, LinesFromManyThreadsAreWholeAndKeepEachThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                customLog("thread %d line %d %@", t, i, std::string(i % 7 * 10, 'x').c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // For each thread, the number of the line expected next; threads may mix freely, but each must
    // count up from 0 without a gap.
    std::vector<int> next(kThreads, 0);
    // The thread number is matched as one digit, so kThreads must not go above 10.
    const std::regex form(R"(thread (\d) line (\d+) (x*))");
    std::vector<std::string> logged = messages();
    // 8 threads of 500 lines make 4000; a lost or split line changes the count before the order is
    // looked at.
    ASSERT_EQ(logged.size(), static_cast<size_t>(kThreads * kLines));
    for (const std::string& message : logged) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(message, parts, form)) << message;
        const int t = std::stoi(parts[1]);
        const int i = std::stoi(parts[2]);
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        EXPECT_EQ(parts[3].length(), static_cast<size_t>(i % 7 * 10));
        // Set from the line just seen, not counted up, so that one gap is reported once and not
        // again for every later line.
        next[t] = i + 1;
    }
}

TEST_F(DiagnosticLogTest, ALogFileDeletedWhileRunningIsNotRecreated) {
    customLog("before");
    EXPECT_EQ(messages(), std::vector<std::string>{"before"});
    // The first line has already been written, so the log's path and file are settled before the
    // file is removed.
    ASSERT_EQ(std::remove(documentsLog().c_str()), 0);

    customLog("after");
    drainLog();
    EXPECT_FALSE(filetree::exists(documentsLog()));
    // The path is still reported although the file is gone.
    EXPECT_EQ(logFilePath(), documentsLog());
}

TEST_F(DiagnosticLogTest, AFailedWriteLosesOnlyItsLine) {
    // The file is made while files may still grow, so what fails later is the write of the line
    // and not the making of the file.
    filetree::writeText(documentsLog(), "");
    {
        // The file cannot grow at all, as on a full disk.
        ScopedFileSizeLimit full(0);
        customLog("lost on a full disk");
        // Drained inside the block, so that the write is tried while the limit still holds; after
        // the block it would succeed.
        drainLog();
    }
    // The queue goes on, and the next line tries the file afresh.
    customLog("kept");
    EXPECT_EQ(messages(), std::vector<std::string>{"kept"});
}

TEST_F(DiagnosticLogTest, ADeviceInTheFilesPlaceTakesNoLine) {
    // The link is in place before the first line is logged, so the log finds a device where it
    // expects its file.
    filetree::makeLink(documentsLog(), "/dev/null");
    customLog("lost in a device");
    drainLog();
    // remove deletes the link and not the device it points to. The file is then made by hand,
    // since the log is not expected to recreate a missing one.
    ASSERT_EQ(std::remove(documentsLog().c_str()), 0);
    filetree::writeText(documentsLog(), "");
    customLog("kept");
    EXPECT_EQ(messages(), std::vector<std::string>{"kept"});
}

}  // namespace

}  // namespace kelvane
