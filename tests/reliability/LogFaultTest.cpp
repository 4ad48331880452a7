// The diagnostic log on a disk that is full (every write fails, or a write stops part way) and
// with a FIFO in the log file's place. The callers never notice, the log goes on, and the file
// only ever holds whole lines.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "log/DiagnosticLog.h"
#include "tests/reliability/FileSizeLimit.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"

namespace kelvane {

class LogFaultTest : public LogSandboxTest {
  protected:
    void SetUp() override {
        LogSandboxTest::SetUp();
        filetree::makeFolder(inHome("Documents"));
    }
};

TEST_F(LogFaultTest, LinesOnAFullDiskAreDroppedAndTheLogGoesOnOnceThereIsRoom) {
    // Every write to /dev/full fails with "No space left on device".
    filetree::makeLink(documentsLog(), "/dev/full");
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    for (int i = 0; i < 200; ++i) {
        customLog("Deleted: %@", ("/media/telegram-cloud-document-" + std::to_string(i)).c_str());
    }
    drainLog();
    // Room again: the file is a plain one now.
    ASSERT_EQ(std::remove(documentsLog().c_str()), 0);
    filetree::writeText(documentsLog(), "");
    customLog("Failed to delete %@: %@", "/media/a", "gone");
    EXPECT_EQ(loggedMessages(documentsLog()),
              std::vector<std::string>{"Failed to delete /media/a: gone"});
}

TEST_F(LogFaultTest, ALineThatFillsTheDiskPartWayIsTakenBackWhole) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    customLog("first");
    drainLog();
    {
        // The file may grow by a few bytes only.
        ScopedFileSizeLimit almostFull(filetree::readText(documentsLog()).size() + 10);
        customLog("Deleted: %@", "/a/path/that/does/not/fit/in/the/ten/bytes/left");
        drainLog();
    }
    customLog("after");
    EXPECT_EQ(loggedMessages(documentsLog()), (std::vector<std::string>{"first", "after"}));
}

TEST_F(LogFaultTest, AFifoInTheLogFilesPlaceTakesNoLineAndNeverStopsTheQueue) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    ASSERT_EQ(std::remove(documentsLog().c_str()), 0);
    // Nothing reads it: a blocking open for writing would wait for a reader for good.
    oddentries::makeFifo(documentsLog());
    for (int i = 0; i < 200; ++i) {
        customLog("Deleted: %@", ("/media/telegram-cloud-document-" + std::to_string(i)).c_str());
    }
    drainLog();
    ASSERT_EQ(std::remove(documentsLog().c_str()), 0);
    filetree::writeText(documentsLog(), "");
    customLog("after");
    EXPECT_EQ(loggedMessages(documentsLog()), std::vector<std::string>{"after"});
}

}  // namespace kelvane
