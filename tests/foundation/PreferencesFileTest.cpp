#include "platform/foundation/PreferencesFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "posix/FileDescriptor.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

class PreferencesFileTest : public ::testing::Test {
  protected:
    PreferencesFileTest() { filetree::writeText(file_.path(), "as it was"); }

    TemporaryFolder folder_;
    PreferencesFile file_{folder_.path(), "domain.plist"};
};

TEST_F(PreferencesFileTest, AReplacementTooLargeToReadBackIsNotWritten) {
    EXPECT_FALSE(file_.rewrite([](std::optional<std::string_view>) {
        return std::optional<std::string>(std::string(16 * 1024 * 1024 + 1, 'x'));
    }));
    EXPECT_EQ(file_.read().value_or(""), "as it was");
    EXPECT_EQ(filetree::snapshot(folder_.path()).size(), 1u);
}

TEST_F(PreferencesFileTest, AWriterThatKeepsTheFolderLockedHoldsOthersOffForASecondOnly) {
    // A lock of another open folder conflicts, as another process's would.
    FileDescriptor other(::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
    EXPECT_FALSE(file_.rewrite(
        [](std::optional<std::string_view>) { return std::optional<std::string>("new"); }));
    EXPECT_EQ(file_.read().value_or(""), "as it was");
    ASSERT_EQ(::flock(other.get(), LOCK_UN), 0);
    EXPECT_TRUE(file_.rewrite([](std::optional<std::string_view> current) {
        return std::optional<std::string>(std::string(current.value_or("")) + ", then new");
    }));
    EXPECT_EQ(file_.read().value_or(""), "as it was, then new");
}

}  // namespace kelvane
