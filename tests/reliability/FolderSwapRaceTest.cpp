// A folder on a walk's way swapped for a link to a decoy outside the home, again and again, while
// the walk runs. A second thread exchanges the folder with a link elsewhere in the home (renameat2
// with RENAME_EXCHANGE) every 0.5 to 20 ms, from the moment the walk has opened that folder on, at
// the base path, account, postbox and media level in turn. The walk must go on in the folders it
// opened: every purgeable entry of the account goes, every other stays, and nothing of the decoy,
// which holds the same names and one of its own, is touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/TelegramData.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;
using Call = FaultInjectingFileManager::Call;
using Tree = std::map<std::string, std::string>;

namespace {

constexpr int kPurgeableFiles = 20000;
constexpr int kPurgeableFolders = 200;
constexpr int kKeptFiles = 100;
constexpr const char* kAccount = "account-1";

// Exchanges a folder with a link, pausing 0.5 to 20 ms between exchanges, from
// start() until stop(); leaves them as they were found.
class Swapper {
  public:
    Swapper(std::string folder, std::string link)
        : folder_(std::move(folder)), link_(std::move(link)), thread_([this] { run(); }) {}

    ~Swapper() { stop(); }

    // Lets the exchanges begin and waits, bounded, until the first one is done.
    void start() {
        std::unique_lock lock(mutex_);
        started_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [this] { return swaps_ > 0 || failed_; });
    }

    // Ends the exchanges; gives how many there were, or -1 when one failed.
    int stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
        return failed_ ? -1 : swaps_;
    }

  private:
    bool exchange() {
        if (::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) != 0) {
            ADD_FAILURE() << "cannot exchange " << folder_ << ": " << std::strerror(errno);
            return false;
        }
        return true;
    }

    void run() {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pauseMicroseconds(500, 20000);
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 120s, [this] { return started_ || stopping_; });
        while (!stopping_) {
            if (!exchange()) {
                failed_ = true;
                break;
            }
            ++swaps_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::microseconds(pauseMicroseconds(random)),
                              [this] { return stopping_; });
        }
        if (swaps_ % 2 == 1 && !failed_ && !exchange()) {
            failed_ = true;
        }
    }

    const std::string folder_;
    const std::string link_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    int swaps_ = 0;
    std::thread thread_;
};

// The manual purge's log file, which the snapshots leave out.
Tree withoutLog(Tree tree) {
    tree.erase("Documents/zemryLogs.txt");
    return tree;
}

struct Walk {
    const char* name;
    void (*run)();
};

// The folder swapped, relative to the base path, and the walk's first call after it opened it.
struct Level {
    const char* name;
    const char* folder;
    Call firstCallInside;
    const char* firstCallPath;
};

// Purgeable files, purgeable folders each holding a file, and kept files, in one media folder;
// the decoy's media folder also holds a purgeable name of its own.
void fillMedia(const TelegramData& data, bool decoy) {
    const std::string media = data.addAccount(kAccount);
    for (int i = 0; i < kPurgeableFiles; ++i) {
        int fd = ::open((media + "/telegram-cloud-document-" + std::to_string(i)).c_str(),
                        O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    for (int i = 0; i < kPurgeableFolders; ++i) {
        filetree::makeFile(media + "/telegram-cloud-photo-size-" + std::to_string(i) + "/inner",
                           10);
    }
    for (int i = 0; i < kKeptFiles; ++i) {
        data.addMedia(kAccount, "kept-" + std::to_string(i), 10);
    }
    if (decoy) {
        data.addMedia(kAccount, "telegram-cloud-document-decoy-only", 10);
    }
}

}  // namespace

class FolderSwapRaceTest : public SandboxTest,
                           public ::testing::WithParamInterface<std::tuple<Walk, Level>> {
  protected:
    FolderSwapRaceTest()
        : data(inHome("Documents/telegram-data")), decoyData(decoyHome / "telegram-data") {
        // Every account reaches the limit, so the automatic purge removes too.
        NSUserDefaults::standardUserDefaults()->setInteger(1, "maxCacheLimit");
    }

    std::string inBase(const std::string& relative) const {
        return relative.empty() ? data.basePath() : data.basePath() + "/" + relative;
    }

    TemporaryFolder decoyHome;
    TelegramData data;
    TelegramData decoyData;
};

TEST_P(FolderSwapRaceTest, TheWalkStaysInTheFoldersItOpenedAndNeverTouchesTheDecoy) {
    const auto& [walk, level] = GetParam();
    fillMedia(data, false);
    fillMedia(decoyData, true);
    const std::string folder = inBase(level.folder);
    // Outside the base path, where no walk lists it.
    const std::string link = inHome("swapped");
    const std::string decoyFolder =
        level.folder[0] == '\0' ? decoyData.basePath() : decoyData.basePath() + "/" + level.folder;
    filetree::makeLink(link, decoyFolder);
    const Tree decoy = filetree::snapshot(decoyHome.path());
    const Tree home = withoutLog(filetree::snapshot(this->home()));

    Swapper swapper(folder, link);
    ScopedFaultInjection files;
    files.manager().before(level.firstCallInside, inBase(level.firstCallPath),
                           [&swapper] { swapper.start(); });
    runBounded(walk.name, 100s, walk.run);
    const int swaps = swapper.stop();
    ASSERT_GT(swaps, 0) << "the swapping never began or failed";

    EXPECT_EQ(filetree::snapshot(decoyHome.path()), decoy);
    oddentries::expectOnlyPurgeableEntriesGone(
        home, withoutLog(filetree::snapshot(this->home())),
        {"Documents/telegram-data/" + std::string(kAccount) + "/postbox/media"});
    std::printf("%s at the %s level: %d exchanges\n", walk.name, level.name, swaps);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FolderSwapRaceTest,
    ::testing::Combine(
        ::testing::Values(Walk{"AutomaticPurge", [] { autoClearCache(); }},
                          Walk{"ManualPurge", [] { CacheOperations().clearCache(); }}),
        ::testing::Values(
            Level{"Media", "account-1/postbox/media", Call::Listing, "account-1/postbox/media"},
            Level{"Postbox", "account-1/postbox", Call::Exists, "account-1/postbox/media"},
            Level{"Account", "account-1", Call::Exists, "account-1/postbox"},
            Level{"BasePath", "", Call::Listing, ""})),
    [](const auto& tested) {
        return std::string(std::get<0>(tested.param).name) + "_" + std::get<1>(tested.param).name;
    });

}  // namespace kelvane
