#include "posix/FileTail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>

#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

class FileTailTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
};

TEST_F(FileTailTest, ReadsAFileNoLargerThanTheLimitWhole) {
    std::string text;
    for (int line = 0; line < 20000; ++line) {
        text += "2026-12-22 15:24:13 - Deleted: caf\xC3\xA9 " + std::to_string(line) + "\n";
    }
    filetree::writeText(folder_ / "log.txt", text);
    EXPECT_EQ(readFileTail(folder_ / "log.txt", text.size()), text);
    EXPECT_EQ(readFileTail(folder_ / "log.txt", 1 << 30), text);
    filetree::writeText(folder_ / "empty.txt", "");
    EXPECT_EQ(readFileTail(folder_ / "empty.txt", 10), "");
}

TEST_F(FileTailTest, ReadsOnlyTheLastBytesOfALargerFile) {
    filetree::writeText(folder_ / "log.txt", "0123456789");
    EXPECT_EQ(readFileTail(folder_ / "log.txt", 3), "789");
    EXPECT_EQ(readFileTail(folder_ / "log.txt", 0), "");
}

// A sparse file takes no room on the disk whatever size it claims; only its last part is read.
TEST_F(FileTailTest, ReadsTheEndOfAHugeSparseFileWithinTheLimit) {
    const std::string path = folder_ / "huge.txt";
    filetree::writeText(path, "");
    std::filesystem::resize_file(path, std::size_t{8} << 30);
    {
        std::FILE* file = std::fopen(path.c_str(), "a");
        ASSERT_NE(file, nullptr);
        std::fputs("the last line\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(readFileTail(path, 14), "the last line\n");
    EXPECT_EQ(readFileTail(path, 16), std::string(2, '\0') + "the last line\n");
}

TEST_F(FileTailTest, ReadsThroughALinkToAFile) {
    filetree::writeText(folder_ / "log.txt", "a line\n");
    filetree::makeLink(folder_ / "link", folder_ / "log.txt");
    EXPECT_EQ(readFileTail(folder_ / "link", 100), "a line\n");
}

// The error of a read that must fail, 0 when it read something.
int failure(const std::string& path) {
    auto tail = readFileTail(path, 100);
    return tail ? 0 : tail.error();
}

TEST_F(FileTailTest, FailsOnAMissingFileAFolderOrADevice) {
    EXPECT_EQ(failure(folder_ / "missing.txt"), ENOENT);
    EXPECT_EQ(failure(folder_.path()), EISDIR);
    filetree::makeLink(folder_ / "zero", "/dev/zero");
    EXPECT_EQ(failure(folder_ / "zero"), EINVAL);
    EXPECT_EQ(failure("/dev/null"), EINVAL);
}

// Files such as a process's status report no size and yet give data; the read stops at the size
// reported when the file was opened.
TEST_F(FileTailTest, ReadsNoFurtherThanTheSizeTheFileReports) {
    filetree::makeLink(folder_ / "status", "/proc/self/status");
    EXPECT_EQ(readFileTail(folder_ / "status", 1 << 20), "");
}

}  // namespace

}  // namespace kelvane
