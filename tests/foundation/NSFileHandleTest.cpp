/*
 * Checks the handle that writes to a file which already exists. Each test prepares a file in a
 * temporary folder, opens it by path, writes through the handle, closes it and reads the file back
 * by other means. A path that cannot be used gives a null handle, so the tests assert on the
 * pointer before they use it. Later failures come back as values: a write returns an error and a
 * seek on a closed handle returns nothing.
 */
#include "platform/foundation/NSFileHandle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <expected>
#include <string>

#include "tests/reliability/FileSizeLimit.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

class NSFileHandleTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
};

TEST_F(NSFileHandleTest, AppendsToAnExistingFileAfterSeekingToItsEnd) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "first line\n");

    auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(filetree::readText(path), "first line\n") << "opening truncated the file";
    // "first line\n" is 11 bytes, and the seek returns the new offset, which is the file's length.
    EXPECT_EQ(handle->seekToEndOfFile(), 11u);
    EXPECT_TRUE(handle->writeData("second line\n").has_value());
    handle->closeFile();

    EXPECT_EQ(filetree::readText(path), "first line\nsecond line\n");
}

TEST_F(NSFileHandleTest, EveryWriteLandsAtTheEndWhereverTheOffsetStood) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "abcdef");
    auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
    ASSERT_NE(handle, nullptr);
    // No seek comes first, yet the two bytes land after the six that are there, leaving the offset
    // at 8.
    EXPECT_TRUE(handle->writeData("XY").has_value());
    EXPECT_EQ(handle->offsetInFile(), 8u);
    // Another writer appends meanwhile: the next write still goes after it.
    filetree::writeText(path, "abcdefXY-other-");
    EXPECT_TRUE(handle->writeData("Z").has_value());
    // Truncating cuts the file to "ab", and the next write follows the new end at offset 2. A
    // write at the earlier offset would leave a gap of zero bytes.
    EXPECT_TRUE(handle->truncateFileAtOffset(2).has_value());
    EXPECT_TRUE(handle->writeData("W").has_value());
    handle->closeFile();
    EXPECT_EQ(filetree::readText(path), "abW");
}

TEST_F(NSFileHandleTest, WritesLargeDataWhole) {
    const std::string path = folder_ / "large.txt";
    filetree::writeText(path, "");
    std::string data;
    // Numbered lines make each stretch of the 8 MiB different, so a piece that is lost, repeated
    // or out of order shows up in the comparison.
    for (int i = 0; data.size() < 8 * 1024 * 1024; ++i) {
        data += std::to_string(i) + "\n";
    }
    auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->writeData(data).has_value());
    handle->closeFile();
    EXPECT_EQ(filetree::readText(path), data);
}

TEST_F(NSFileHandleTest, GivesNoHandleAndCreatesNothingWhereThereIsNoFile) {
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(folder_ / "missing.txt"), nullptr);
    EXPECT_FALSE(filetree::exists(folder_ / "missing.txt"));

    // The link itself exists but its target does not. Opening with a create flag would make
    // target.txt, so its absence is checked as well.
    filetree::makeLink(folder_ / "dangling", folder_ / "target.txt");
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(folder_ / "dangling"), nullptr);
    EXPECT_FALSE(filetree::exists(folder_ / "target.txt"));

    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(folder_ / "no/such/folder.txt"), nullptr);
}

TEST_F(NSFileHandleTest, GivesNoHandleForAFolderOrADevice) {
    filetree::makeFolder(folder_ / "folder");
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(folder_ / "folder"), nullptr);
    // Writing there would lose every line without a failure.
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath("/dev/null"), nullptr);
    // The kind of file is judged after following links, so a link to a device is turned down like
    // the device itself.
    filetree::makeLink(folder_ / "zero", "/dev/zero");
    EXPECT_EQ(NSFileHandle::fileHandleForWritingAtPath(folder_ / "zero"), nullptr);
}

TEST_F(NSFileHandleTest, FollowsALinkToAnExistingFile) {
    filetree::writeText(folder_ / "target.txt", "a");
    filetree::makeLink(folder_ / "link", folder_ / "target.txt");
    auto handle = NSFileHandle::fileHandleForWritingAtPath(folder_ / "link");
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->seekToEndOfFile().has_value());
    EXPECT_TRUE(handle->writeData("b").has_value());
    handle->closeFile();
    EXPECT_EQ(filetree::readText(folder_ / "target.txt"), "ab");
}

TEST_F(NSFileHandleTest, ReportsAWriteThatTheDiskCutShortAndHowMuchLanded) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "abc");
    auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
    ASSERT_NE(handle, nullptr);
    // Starts at zero, so the 7 checked below can only come from the failing call: the count is
    // filled in on failure too.
    uint64_t written = 0;
    std::expected<void, NSError> result;
    {
        // The file holds 3 bytes and may grow to 10, so just the 7 bytes of "a line " fit. The
        // limit is scoped to this block and covers nothing but the write. What landed stays in the
        // file, and the offset moves on to 10.
        ScopedFileSizeLimit almostFull(10);
        result = handle->writeData("a line that does not fit\n", &written);
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code(), EFBIG);
    // The message has to name the file, so that a reader of the error knows which write failed.
    EXPECT_NE(result.error().localizedDescription().find(path), std::string::npos);
    EXPECT_EQ(written, 7u);
    EXPECT_EQ(handle->offsetInFile(), 10u);
    handle->closeFile();
    EXPECT_EQ(filetree::readText(path), "abca line ");
}

TEST_F(NSFileHandleTest, FailsToWriteOrSeekOnceClosed) {
    const std::string path = folder_ / "log.txt";
    filetree::writeText(path, "kept");
    auto handle = NSFileHandle::fileHandleForWritingAtPath(path);
    ASSERT_NE(handle, nullptr);
    handle->closeFile();
    // Closing twice is allowed, and the handle remains closed: later writes and seeks fail and
    // leave the file as it was.
    handle->closeFile();
    EXPECT_FALSE(handle->writeData("lost").has_value());
    EXPECT_FALSE(handle->seekToEndOfFile().has_value());
    EXPECT_EQ(filetree::readText(path), "kept");
}

}  // namespace

}  // namespace kelvane
