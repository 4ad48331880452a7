// Writes under a file size limit (RLIMIT_FSIZE), in fresh processes whose SIGXFSZ does what it
// does by default, ending the process: a write past the limit fails with EFBIG and writes
// nothing, no SIGXFSZ reaches any thread, and the writing thread's signal mask is as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "posix/FileIO.h"
#include "posix/FileSizeLimit.h"
#include "tests/reliability/FileSizeLimit.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/FreshProcess.h"

namespace kelvane {

namespace {

bool fileSizeSignalPending() {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGXFSZ) == 1;
}

bool fileSizeSignalBlocked() {
    sigset_t mask;
    return ::pthread_sigmask(SIG_BLOCK, nullptr, &mask) == 0 && ::sigismember(&mask, SIGXFSZ) == 1;
}

std::string homeFile(const std::string& name) {
    return HostProcess::homeFolder() + "/" + name;
}

struct WriteCase {
    std::string name;
    std::string before;  // the file's bytes before the write
    int flags;           // how the file is opened, besides O_WRONLY
    std::string data;
    int error;  // what writeAll gives
};

class WriteAllUnderAFileSizeLimitTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAllUnderAFileSizeLimitTest, WritesAllOfItOrNothing) {
    expectInFreshProcess([] {
        const WriteCase& tested = GetParam();
        const std::string path = homeFile("file");
        filetree::writeText(path, tested.before);
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | tested.flags));
        ASSERT_TRUE(file.valid());
        ASSERT_EQ(::lseek(file.get(), 0, SEEK_END), static_cast<off_t>(tested.before.size()));
        std::size_t written = 99;
        int error = 0;
        {
            ScopedFileSizeLimit limit(10);
            error = writeAll(file.get(), tested.data, written);
        }
        EXPECT_EQ(error, tested.error);
        EXPECT_EQ(written, tested.error == 0 ? tested.data.size() : 0u);
        EXPECT_EQ(filetree::readText(path),
                  tested.error == 0 ? tested.before + tested.data : tested.before);
        EXPECT_FALSE(fileSizeSignalPending());
        EXPECT_FALSE(fileSizeSignalBlocked());
    });
}

INSTANTIATE_TEST_SUITE_P(
    Writes, WriteAllUnderAFileSizeLimitTest,
    ::testing::Values(WriteCase{"UpToTheLimit", "abc", 0, "defghij", 0},
                      WriteCase{"OneBytePastTheLimit", "abc", 0, "defghijk", EFBIG},
                      WriteCase{"AtTheLimit", "abcdefghij", 0, "k", EFBIG},
                      WriteCase{"BeyondTheLimit", "abcdefghijkl", 0, "m", EFBIG},
                      WriteCase{"AppendedUpToTheLimit", "abcdefgh", O_APPEND, "ij", 0},
                      WriteCase{"AppendedPastTheLimit", "abcdefgh", O_APPEND, "ijk", EFBIG}),
    CaseName());

// A write whose bytes were checked against the limit may still go past it, when another writer
// made the file grow meanwhile or the limit fell: the system then raises SIGXFSZ for the thread
// that wrote, and the block takes it.
TEST(FileSizeSignalBlockTest, TakesTheSignalAWritePastTheLimitRaisesOnItsThread) {
    expectInFreshProcess([] {
        const std::string path = homeFile("file");
        filetree::writeText(path, "abcdefghij");
        FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        ASSERT_TRUE(file.valid());
        ScopedFileSizeLimit limit(10);
        // On a thread of its own, while this one lets SIGXFSZ through.
        std::thread([&file] {
            FileSizeSignalBlock block;
            EXPECT_EQ(::write(file.get(), "k", 1), -1);
            EXPECT_EQ(errno, EFBIG);
            EXPECT_TRUE(fileSizeSignalPending());
        }).join();
        EXPECT_FALSE(fileSizeSignalPending());
        FileSizeSignalBlock block;
        EXPECT_EQ(::write(file.get(), "k", 1), -1);
    });
}

TEST(FileSizeSignalBlockTest, LeavesASignalThatWasPendingBeforeAndTheMaskAsItWas) {
    expectInFreshProcess([] {
        sigset_t signal;
        ::sigemptyset(&signal);
        ::sigaddset(&signal, SIGXFSZ);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &signal, nullptr), 0);
        ASSERT_EQ(::pthread_kill(::pthread_self(), SIGXFSZ), 0);
        { FileSizeSignalBlock block; }
        EXPECT_TRUE(fileSizeSignalPending()) << "the block took a signal it did not cause";
        EXPECT_TRUE(fileSizeSignalBlocked());
        const timespec noTime{};
        EXPECT_EQ(::sigtimedwait(&signal, nullptr, &noTime), SIGXFSZ);
    });
}

}  // namespace

}  // namespace kelvane
