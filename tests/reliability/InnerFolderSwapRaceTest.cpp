// A folder inside a folder being removed, swapped for a link to a decoy again and again while the
// removal runs: a second thread exchanges it with a link outside (renameat2 with
// RENAME_EXCHANGE). Whatever the removal meets in the folder's place, a folder or the link, it
// never works inside the decoy, and it never follows the link.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>

#include "platform/foundation/NSFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

namespace {

constexpr int kFolders = 2000;
constexpr int kRounds = 20;

// Fills `folder` with `count` folders, each holding one file.
void fillWithFolders(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        filetree::makeFile(folder + "/folder-" + std::to_string(i) + "/inner", 10);
    }
}

// Exchanges two entries until stopped, or until one of them is gone (the removal took it).
class Exchanger {
  public:
    Exchanger(std::string first, std::string second)
        : first_(std::move(first)), second_(std::move(second)), thread_([this] { run(); }) {}

    ~Exchanger() {
        stopping_ = true;
        thread_.join();
    }

    int exchanges() const { return exchanges_; }

  private:
    void run() {
        while (!stopping_) {
            if (::renameat2(AT_FDCWD, first_.c_str(), AT_FDCWD, second_.c_str(), RENAME_EXCHANGE) !=
                0) {
                EXPECT_EQ(errno, ENOENT) << "cannot exchange " << first_;
                return;
            }
            ++exchanges_;
        }
    }

    const std::string first_;
    const std::string second_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> exchanges_{0};
    std::thread thread_;
};

}  // namespace

TEST(InnerFolderSwapRaceTest, ARemovalNeverWorksInsideTheFolderALinkInItsWayPointsTo) {
    TemporaryFolder home;
    TemporaryFolder decoyHome;
    const std::string decoy = decoyHome / "decoy";
    fillWithFolders(decoy, 50);
    const std::map<std::string, std::string> untouched = filetree::snapshot(decoyHome.path());

    int exchanges = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string removed = home / ("removed-" + std::to_string(round));
        fillWithFolders(removed, kFolders);
        // Half way down the listing, so the exchanges are well under way when it is reached.
        const std::string swapped = removed + "/folder-" + std::to_string(kFolders / 2);
        const std::string link = home / ("link-" + std::to_string(round));
        filetree::makeLink(link, decoy);
        {
            Exchanger exchanger(swapped, link);
            // The removal may fail when the exchanges leave something in its way; it may never
            // reach into the decoy.
            (void)NSFileManager::defaultManager()->removeItemAtPath(removed);
            exchanges += exchanger.exchanges();
        }
        ASSERT_EQ(filetree::snapshot(decoyHome.path()), untouched);
    }
    EXPECT_GT(exchanges, 0);
}

}  // namespace kelvane
