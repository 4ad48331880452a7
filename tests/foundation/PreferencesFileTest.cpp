#include "platform/foundation/PreferencesFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <thread>

#include "tests/support/FileTree.h"
#include "tests/support/HeldFileLock.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

class PreferencesFileTest : public ::testing::Test {
  protected:
    PreferencesFileTest() { filetree::writeText(file_.path(), "as it was"); }

    // Declared before file_, which is initialized from its path. The constructor body runs after
    // both, so it can already use file_.
    TemporaryFolder folder_;
    PreferencesFile file_{folder_.path(), "domain.plist"};
};

TEST_F(PreferencesFileTest, AReplacementTooLargeToReadBackIsNotWritten) {
    // One byte over 16 MiB.
    EXPECT_FALSE(file_.rewrite([](std::optional<std::string_view>) {
        return std::optional<std::string>(std::string(16 * 1024 * 1024 + 1, 'x'));
    }));
    EXPECT_EQ(file_.read().value_or(""), "as it was");
    // The single entry is the file itself: the refused attempt leaves no temporary file beside it.
    EXPECT_EQ(filetree::snapshot(folder_.path()).size(), 1u);
}

TEST_F(PreferencesFileTest, AWriterOfAnotherProcessHoldsOthersOffForASecondOnly) {
    {
        HeldFileLock other(file_.path());
        ASSERT_TRUE(other.held());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(file_.rewrite(
            [](std::optional<std::string_view>) { return std::optional<std::string>("new"); }));
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(file_.read().value_or(""), "as it was");
    }
    EXPECT_TRUE(file_.rewrite([](std::optional<std::string_view> current) {
        return std::optional<std::string>(std::string(current.value_or("")) + ", then new");
    }));
    EXPECT_EQ(file_.read().value_or(""), "as it was, then new");
}

TEST_F(PreferencesFileTest, AWriterWaitingForTheLockWritesIntoTheFileTheHolderPutInPlace) {
    HeldFileLock other(file_.path());
    ASSERT_TRUE(other.held());
    // The holder replaces the file and lets its lock go: the waiting writer, which may have
    // opened the old file, reads and replaces the new one.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string replacement = folder_ / ".replacement";
        filetree::writeText(replacement, "replaced by the holder");
        ASSERT_EQ(::rename(replacement.c_str(), file_.path().c_str()), 0);
        other.release();
    });
    EXPECT_TRUE(file_.rewrite([](std::optional<std::string_view> current) {
        return std::optional<std::string>(std::string(current.value_or("")) + ", then new");
    }));
    holder.join();
    EXPECT_EQ(file_.read().value_or(""), "replaced by the holder, then new");
}

TEST_F(PreferencesFileTest, AFirstWriteThatFailsLeavesNoFileBehind) {
    ASSERT_EQ(std::remove(file_.path().c_str()), 0);
    EXPECT_FALSE(file_.rewrite([](std::optional<std::string_view> current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<std::string>();
    }));
    EXPECT_TRUE(filetree::snapshot(folder_.path()).empty());
    EXPECT_TRUE(file_.rewrite([](std::optional<std::string_view> current) {
        EXPECT_FALSE(current.has_value());
        return std::optional<std::string>("first");
    }));
    EXPECT_EQ(file_.read().value_or(""), "first");
    struct stat status {};
    ASSERT_EQ(::stat(file_.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(PreferencesFileTest, AFirstWriteCutShortByRunningOutOfMemoryLeavesNoFileBehind) {
    ASSERT_EQ(std::remove(file_.path().c_str()), 0);
    EXPECT_THROW(
        (void)file_.rewrite([](std::optional<std::string_view>) -> std::optional<std::string> {
            throw std::bad_alloc();
        }),
        std::bad_alloc);
    EXPECT_TRUE(filetree::snapshot(folder_.path()).empty());
}

}  // namespace kelvane
