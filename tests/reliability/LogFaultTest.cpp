// The diagnostic log on a disk that is full: every write fails, or a write stops part way. The
// callers never notice, the log goes on, and the file only ever holds whole lines.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "log/DiagnosticLog.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"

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
    // The file may grow by a few bytes only, as on a disk that is almost full.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    struct rlimit previousLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    struct rlimit almostFull = previousLimit;
    almostFull.rlim_cur = filetree::readText(documentsLog()).size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &almostFull), 0);
    customLog("Deleted: %@", "/a/path/that/does/not/fit/in/the/ten/bytes/left");
    drainLog();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &previousAction, nullptr), 0);
    customLog("after");
    EXPECT_EQ(loggedMessages(documentsLog()), (std::vector<std::string>{"first", "after"}));
}
