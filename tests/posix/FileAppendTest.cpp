#include "posix/FileAppend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/reliability/FileSizeLimit.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

class FileAppendTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
};

TEST_F(FileAppendTest, AppendsAfterWhatTheFileHolds) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "first line\n");
    EXPECT_EQ(appendToFile(path, "second line\n"), 0);
    EXPECT_EQ(appendToFile(path, ""), 0);
    EXPECT_EQ(appendToFile(path, "third line\n"), 0);
    EXPECT_EQ(filetree::readText(path), "first line\nsecond line\nthird line\n");
}

TEST_F(FileAppendTest, LeavesNoDescriptorOpen) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "");
    // The lowest free descriptor is the same before and after.
    const int before = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(before, 0);
    ::close(before);
    EXPECT_EQ(appendToFile(path, "a line\n"), 0);
    EXPECT_EQ(appendToFile(folder_ / "missing", "a line\n"), ENOENT);
    const int after = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(after, before);
    ::close(after);
}

TEST_F(FileAppendTest, LandsAtTheEndOfWhatAnotherWriterAppendedMeanwhile) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "abc");
    // Another writer holds the file open at its start, as a writer without O_APPEND would.
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(appendToFile(path, "DEF"), 0);
    ASSERT_EQ(::pwrite(other, "xyz", 3, 6), 3);
    EXPECT_EQ(appendToFile(path, "GH"), 0);
    ::close(other);
    EXPECT_EQ(filetree::readText(path), "abcDEFxyzGH");
}

TEST_F(FileAppendTest, WritesLargeDataWhole) {
    const std::string path = folder_ / "large.txt";
    filetree::writeText(path, "");
    std::string data;
    for (int i = 0; data.size() < 8 * 1024 * 1024; ++i) {
        data += std::to_string(i) + "\n";
    }
    EXPECT_EQ(appendToFile(path, data), 0);
    EXPECT_EQ(filetree::readText(path), data);
}

TEST_F(FileAppendTest, FollowsALinkToAnExistingFile) {
    filetree::writeText(folder_ / "target.txt", "a");
    filetree::makeLink(folder_ / "link", folder_ / "target.txt");
    EXPECT_EQ(appendToFile(folder_ / "link", "b"), 0);
    EXPECT_EQ(filetree::readText(folder_ / "target.txt"), "ab");
}

TEST_F(FileAppendTest, KeepsTheFilesModeAndOwner) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "a");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(appendToFile(path, "b"), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(FileAppendTest, AWriteTheFileSizeLimitCutsShortIsTakenBackWhole) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "abc\n");
    int error = 0;
    {
        ScopedFileSizeLimit almostFull(10);
        error = appendToFile(path, "a line that does not fit\n");
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(filetree::readText(path), "abc\n");
    EXPECT_EQ(appendToFile(path, "fits\n"), 0);
    EXPECT_EQ(filetree::readText(path), "abc\nfits\n");
}

// What lies at the path when nothing may be written or created there, and the error the
// append gives.
struct Refused {
    std::string name;
    std::function<void(const TemporaryFolder& folder, const std::string& path)> arrange;
    int error;
};

class RefusedPlaceTest : public FileAppendTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedPlaceTest, WritesNothingCreatesNothingAndSaysWhy) {
    const std::string path = folder_ / "place";
    GetParam().arrange(folder_, path);
    EXPECT_EQ(appendToFile(path, "lost\n"), GetParam().error);
    EXPECT_FALSE(filetree::exists(folder_ / "target.txt")) << "a file was created";
}

INSTANTIATE_TEST_SUITE_P(
    Places, RefusedPlaceTest,
    ::testing::Values(Refused{"Nothing", [](const TemporaryFolder&, const std::string&) {}, ENOENT},
                      Refused{"DanglingLink",
                              [](const TemporaryFolder& folder, const std::string& path) {
                                  filetree::makeLink(path, folder / "target.txt");
                              },
                              ENOENT},
                      Refused{"Folder",
                              [](const TemporaryFolder&, const std::string& path) {
                                  filetree::makeFolder(path);
                              },
                              EISDIR},
                      Refused{"LinkToDevNull",
                              [](const TemporaryFolder&, const std::string& path) {
                                  // Writing there would lose every line without a failure.
                                  filetree::makeLink(path, "/dev/null");
                              },
                              EINVAL},
                      // Nothing reads it: a blocking open would wait for a reader for good.
                      Refused{"FifoWithoutAReader",
                              [](const TemporaryFolder&, const std::string& path) {
                                  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                              },
                              ENXIO}),
    CaseName());

TEST_F(FileAppendTest, AFifoWithAReaderGetsNothing) {
    const std::string path = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(appendToFile(path, "lost\n"), EINVAL);
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a byte reached the FIFO";
    ::close(reader);
}

TEST_F(FileAppendTest, ALineIntoAMissingFolderCreatesNeither) {
    EXPECT_EQ(appendToFile(folder_ / "no/such/folder.txt", "lost\n"), ENOENT);
    EXPECT_FALSE(filetree::exists(folder_ / "no"));
}

}  // namespace

}  // namespace kelvane
