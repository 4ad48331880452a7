/*
 * Checks listing, attributes, removal and creation of files and folders against a real temporary
 * folder. Each test builds a small tree with the filetree helpers, calls the shared manager
 * through files(), and then looks at the disk or at the returned error. Existence checks follow
 * links, while attributes and removal act on the link itself. Failures are returned with a message
 * that names the path, the reason or both. One test needs root and is skipped otherwise.
 */
#include "platform/foundation/NSFileManager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/support/ActingUser.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

namespace {

std::shared_ptr<NSFileManager> files() {
    return NSFileManager::defaultManager();
}

}  // namespace

class NSFileManagerTest : public ::testing::Test {
  protected:
    TemporaryFolder root;
};

TEST_F(NSFileManagerTest, ExistenceFollowsLinksSoADanglingLinkIsAbsent) {
    filetree::makeFile(root / "file");
    filetree::makeFolder(root / "folder");
    filetree::makeLink(root / "good", root / "file");
    filetree::makeLink(root / "dangling", root / "missing");
    EXPECT_TRUE(files()->fileExistsAtPath(root / "file"));
    EXPECT_TRUE(files()->fileExistsAtPath(root / "folder"));
    EXPECT_TRUE(files()->fileExistsAtPath(root / "good"));
    EXPECT_FALSE(files()->fileExistsAtPath(root / "dangling"));
    EXPECT_FALSE(files()->fileExistsAtPath(root / "missing"));
    // A path that leads through a plain file counts as absent; it is not reported as an error.
    EXPECT_FALSE(files()->fileExistsAtPath(root / "file/below"));
}

TEST_F(NSFileManagerTest, ListingGivesEveryNameButTheFolderAndItsParent) {
    filetree::makeFile(root / "a");
    filetree::makeFile(root / ".hidden");
    filetree::makeFolder(root / "sub");
    // The listing covers one level, so this name must not appear.
    filetree::makeFile(root / "sub/deeper");
    auto names = files()->contentsOfDirectoryAtPath(root.path());
    ASSERT_TRUE(names);
    // A directory gives its names in no set order, so they are sorted before the comparison.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a", "sub"}));
}

TEST_F(NSFileManagerTest, ListingAFolderOfManyEntriesGivesThemAll) {
    // A folder of this size is read from the system in several batches, so a listing that stopped
    // after the first would come up short.
    constexpr int kEntries = 5000;
    for (int i = 0; i < kEntries; ++i) {
        filetree::makeFile(root / ("telegram-cloud-document-" + std::to_string(i)));
    }
    auto names = files()->contentsOfDirectoryAtPath(root.path());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->size(), static_cast<std::size_t>(kEntries));
}

TEST_F(NSFileManagerTest, ListingFailuresNameTheFolderAndTheReason) {
    filetree::makeFile(root / "plain");
    auto missing = files()->contentsOfDirectoryAtPath(root / "missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().localizedDescription().find(root / "missing"), std::string::npos);
    EXPECT_NE(missing.error().localizedDescription().find("No such file or directory"),
              std::string::npos);
    auto plain = files()->contentsOfDirectoryAtPath(root / "plain");
    ASSERT_FALSE(plain);
    EXPECT_NE(plain.error().localizedDescription().find("Not a directory"), std::string::npos);
}

TEST_F(NSFileManagerTest, AttributesGiveTheItemsOwnSizeAndNeverFollowALink) {
    filetree::makeFile(root / "big", 5'000'000);
    filetree::makeLink(root / "link", root / "big");
    auto big = files()->attributesOfItemAtPath(root / "big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->fileSize, 5'000'000u);
    auto link = files()->attributesOfItemAtPath(root / "link");
    ASSERT_TRUE(link);
    // A symbolic link's own size is the length of the path it stores, here the path of "big", and
    // not the 5,000,000 bytes behind it.
    EXPECT_EQ(link->fileSize, (root / "big").size());
    auto missing = files()->attributesOfItemAtPath(root / "missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().localizedDescription().find(root / "missing"), std::string::npos);
}

TEST_F(NSFileManagerTest, RemovingAFolderTakesItsContentsButNeverFollowsALinkOut) {
    filetree::makeFile(root / "outside/keep", 10);
    filetree::makeFile(root / "victim/a/b/c/file", 10);
    filetree::makeFile(root / "victim/.hidden");
    // One link leads to a folder and the other to a file, both outside the tree. A removal that
    // followed them would delete or alter "keep", so the snapshot afterwards must still show its
    // 10 bytes.
    filetree::makeLink(root / "victim/a/to-outside", root / "outside");
    filetree::makeLink(root / "victim/to-file", root / "outside/keep");
    ASSERT_TRUE(files()->removeItemAtPath(root / "victim"));
    EXPECT_FALSE(filetree::exists(root / "victim"));
    EXPECT_EQ(filetree::snapshot(root / "outside"),
              (std::map<std::string, std::string>{{"keep", "file 10"}}));
}

TEST_F(NSFileManagerTest, RemovingALinkRemovesOnlyTheLink) {
    filetree::makeFile(root / "target/file");
    filetree::makeLink(root / "link", root / "target");
    ASSERT_TRUE(files()->removeItemAtPath(root / "link"));
    EXPECT_FALSE(filetree::exists(root / "link"));
    EXPECT_TRUE(filetree::exists(root / "target/file"));
}

TEST_F(NSFileManagerTest, RemovingAFolderNestedTenThousandDeepSucceeds) {
    // Built with relative steps: the full path is far longer than the system allows.
    ASSERT_EQ(::mkdir((root / "deep").c_str(), 0755), 0);
    int fd = ::open((root / "deep").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Each level adds "/d" to the path, so 10,000 levels add 20,000 bytes. The removal therefore
    // cannot hand the full path of the lower folders to a system call.
    for (int level = 0; level < 10000; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ASSERT_GE(child, 0);
        ::close(fd);
        // The parent is closed before the next step, so at most two of these descriptors are open
        // at once, whatever the depth.
        fd = child;
    }
    int file = ::openat(fd, "leaf", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    ASSERT_TRUE(files()->removeItemAtPath(root / "deep"));
    EXPECT_FALSE(filetree::exists(root / "deep"));
}

TEST_F(NSFileManagerTest, AFolderThatMayNotBeReadGoesWhenEmptyAndStopsTheRemovalWhenNot) {
    // Root passes permission checks, so the mode set below would have no effect on it. The test
    // has to start as root and then act as an ordinary user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can act as a user the database does not know";
    }
    const std::optional<uid_t> user = unlistedUserId();
    ASSERT_TRUE(user.has_value());
    filetree::makeFolder(root / "emptied/unreadable");
    filetree::makeFile(root / "emptied/file");
    filetree::makeFile(root / "stuck/unreadable/inner");
    handTreeTo(root.path(), *user);
    for (const char* folder : {"emptied/unreadable", "stuck/unreadable"}) {
        // Mode 0333 allows entering the folder and changing its entries but not listing them. An
        // empty folder can still be removed without a listing, while a full one cannot be emptied,
        // because its names stay unknown.
        ASSERT_EQ(::chmod((root / folder).c_str(), 0333), 0);
    }
    // Comes after the whole tree is prepared. It is a local object, so it ends with the test body,
    // before the fixture deletes its temporary folder.
    ScopedActingUser host(*user);
    ASSERT_TRUE(host.acting());
    EXPECT_TRUE(files()->removeItemAtPath(root / "emptied"));
    auto stuck = files()->removeItemAtPath(root / "stuck");
    ASSERT_FALSE(stuck);
    // The error names the inner folder that stopped the removal, not the folder that was asked
    // for, and gives the permission as the reason, not that the folder is full.
    EXPECT_EQ(stuck.error().localizedDescription(),
              "Could not remove \u201C" + root / "stuck/unreadable" + "\u201D: Permission denied.");
    EXPECT_FALSE(filetree::exists(root / "emptied"));
    EXPECT_TRUE(filetree::exists(root / "stuck/unreadable/inner"));
}

TEST_F(NSFileManagerTest, RemovingOddItemsRemovesThemWithoutOpeningThem) {
    // Opening a FIFO for reading blocks until a writer comes, so a removal that opened the item
    // first would hang here.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
    filetree::makeSocket(root / "socket");
    EXPECT_TRUE(files()->removeItemAtPath(root / "fifo"));
    EXPECT_TRUE(files()->removeItemAtPath(root / "socket"));
    EXPECT_TRUE(files()->contentsOfDirectoryAtPath(root.path())->empty());
}

TEST_F(NSFileManagerTest, RemovingWhatIsNotThereFailsWithTheReason) {
    auto removed = files()->removeItemAtPath(root / "missing");
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.error().localizedDescription().find(root / "missing"), std::string::npos);
}

TEST_F(NSFileManagerTest, CreatingFoldersMakesMissingParentsAndRefusesAFileInTheWay) {
    ASSERT_TRUE(files()->createDirectoryAtPath(root / "a/b/c", true));
    EXPECT_TRUE(files()->fileExistsAtPath(root / "a/b/c"));
    // A folder that is already there counts as success when missing parents may be made. With
    // false, as in the next call, a missing parent is an error.
    EXPECT_TRUE(files()->createDirectoryAtPath(root / "a/b/c", true));
    EXPECT_FALSE(files()->createDirectoryAtPath(root / "x/y", false));
    filetree::makeFile(root / "file");
    auto blocked = files()->createDirectoryAtPath(root / "file/sub", true);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().localizedDescription().find(root / "file"), std::string::npos);
}

TEST_F(NSFileManagerTest, CreatingAFileMakesItEmptyAndNeverTouchesOneThatExists) {
    EXPECT_TRUE(files()->createFileAtPath(root / "new"));
    EXPECT_EQ(filetree::readText(root / "new"), "");
    filetree::writeText(root / "old", "kept");
    // An existing file gives false and keeps its text; creation neither empties nor replaces it.
    // It does not make missing parent folders either.
    EXPECT_FALSE(files()->createFileAtPath(root / "old"));
    EXPECT_EQ(filetree::readText(root / "old"), "kept");
    EXPECT_FALSE(files()->createFileAtPath(root / "missing/new"));
}

}  // namespace kelvane
