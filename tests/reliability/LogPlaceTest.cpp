// The log file's place holding what is not a regular file: a FIFO (alone, with a reader, or held
// open at both ends, so that a read would wait for data for good), a link to one, or a link to a
// device that never ends. The viewer's read and the appender give up at once, and
// nothing is written into the FIFO.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "posix/FileAppend.h"
#include "posix/FileTail.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

struct Place {
    std::string name;
    // Puts the odd thing at `path`, with anything it needs under `aside`; gives a descriptor that
    // the test holds open on a FIFO, or -1.
    std::function<int(const std::string& path, const std::string& aside)> arrange;
};

int fifoOpenedWith(const std::string& path, int flags) {
    oddentries::makeFifo(path);
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0) << "cannot open the FIFO " << path;
    return fd;
}

class LogPlaceTest : public SandboxTest, public ::testing::WithParamInterface<Place> {
  protected:
    void SetUp() override {
        filetree::makeFolder(inHome("Documents"));
        held_ = GetParam().arrange(logFile(), inHome("aside"));
    }
    void TearDown() override {
        if (held_ >= 0) {
            ::close(held_);
        }
    }

    std::string logFile() const { return inHome("Documents/zemryLogs.txt"); }

    // Nothing came through the FIFO that the test holds open.
    void expectNothingWrittenThrough() const {
        if (held_ >= 0) {
            char byte = 0;
            EXPECT_LE(::read(held_, &byte, 1), 0) << "a byte reached the FIFO";
        }
    }

    int held_ = -1;
};

TEST_P(LogPlaceTest, TheViewersReadGivesNoTextAndNeverWaits) {
    runBounded("reading the log file", 10s,
               [this] { EXPECT_FALSE(readFileTail(logFile(), 1 << 20).has_value()); });
}

TEST_P(LogPlaceTest, TheAppenderWritesNothingAndNeverWaits) {
    runBounded("appending to the log file", 10s,
               [this] { EXPECT_NE(appendToFile(logFile(), "a line\n"), 0); });
    expectNothingWrittenThrough();
}

INSTANTIATE_TEST_SUITE_P(Places, LogPlaceTest,
                         ::testing::Values(Place{"Fifo",
                                                 [](const std::string& path, const std::string&) {
                                                     oddentries::makeFifo(path);
                                                     return -1;
                                                 }},
                                           Place{"FifoWithAReader",
                                                 [](const std::string& path, const std::string&) {
                                                     return fifoOpenedWith(path, O_RDONLY);
                                                 }},
                                           Place{"FifoHeldOpenAtBothEnds",
                                                 [](const std::string& path, const std::string&) {
                                                     return fifoOpenedWith(path, O_RDWR);
                                                 }},
                                           Place{"LinkToAFifo",
                                                 [](const std::string& path,
                                                    const std::string& aside) {
                                                     filetree::makeLink(path, aside + "/fifo");
                                                     return fifoOpenedWith(aside + "/fifo", O_RDWR);
                                                 }},
                                           Place{"LinkToDevZero",
                                                 [](const std::string& path, const std::string&) {
                                                     filetree::makeLink(path, "/dev/zero");
                                                     return -1;
                                                 }}),
                         CaseName());

}  // namespace

}  // namespace kelvane
