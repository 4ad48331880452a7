// What the status thread learns of a media folder while a purge empties it: the purgeable
// entries left, counted by listing or found by a few looks when the removals go in listing
// order, and why the ones left cannot go.

#include "sim/PurgeableFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

class PurgeableFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 10000; ++i) {
            filetree::writeText(folder / ("telegram-cloud-document-2-" + std::to_string(i)), "");
        }
        filetree::writeText(folder / "local-file", "");
        filetree::makeFolder(folder / "cache");
    }

    // The purgeable names in the order the folder lists them.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        DIR* listing = ::opendir(folder.path().c_str());
        while (const dirent* entry = ::readdir(listing)) {
            if (std::string(entry->d_name).starts_with("telegram-cloud-")) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(listing);
        return names;
    }

    void remove(const std::string& name) { std::remove((folder / name).c_str()); }

    TemporaryFolder folder;
};

}  // namespace

TEST_F(PurgeableFilesTest, CountsThePurgeableEntriesLeft) {
    EXPECT_EQ(countPurgeable(folder.path()), 10000u);
    remove("telegram-cloud-document-2-7");
    EXPECT_EQ(countPurgeable(folder.path()), 9999u);
    EXPECT_EQ(countPurgeable(folder / "missing"), std::nullopt);
}

TEST_F(PurgeableFilesTest, RemovalsInListingOrderAreFoundByAFewLooks) {
    std::optional<PurgeableNames> names = PurgeableNames::list(folder.path());
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->size(), 10000u);
    const std::vector<std::string> order = listed();
    for (const std::size_t removed : {0u, 1u, 2500u, 9999u, 10000u}) {
        SCOPED_TRACE(removed);
        for (std::size_t i = 0; i < removed; ++i) {
            remove(order[i]);
        }
        EXPECT_EQ(names->left(), 10000u - removed);
    }
}

TEST_F(PurgeableFilesTest, RemovalsInAnotherOrderAreLeftToAListing) {
    std::optional<PurgeableNames> names = PurgeableNames::list(folder.path());
    ASSERT_TRUE(names.has_value());
    const std::vector<std::string> order = listed();
    // Every other name, as removals on two threads could go.
    for (std::size_t i = 0; i < order.size(); i += 2) {
        remove(order[i]);
    }
    EXPECT_EQ(names->left(), std::nullopt);
    EXPECT_EQ(countPurgeable(folder.path()), 5000u);
}

TEST_F(PurgeableFilesTest, AnImmutableEntryIsTheReasonItStays) {
    const std::string kept = listed().front();
    const int file = ::open((folder / kept).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int flags = 0;
    const bool set = ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
        ::close(file);
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    }
    EXPECT_EQ(removalRefusal(folder.path()), kept + " is immutable");
    flags &= ~FS_IMMUTABLE_FL;
    EXPECT_EQ(::ioctl(file, FS_IOC_SETFLAGS, &flags), 0);
    ::close(file);
    EXPECT_EQ(removalRefusal(folder.path()), std::nullopt);
}

}  // namespace kelvane
