// What the status lines are made from: the inotify watch that tells whether the media folders
// changed, and the monitor that measures in the background, walking the folders again only when
// they changed, checks that the limit in use is stored, and counts both purges as they go.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sim/CacheMonitor.h"
#include "sim/MediaWatch.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/TelegramData.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// `change` runs on the path of a folder that is already watched and holds one file, `entry`. It
// must make its change before it returns, since the test asks the watch straight afterwards.
struct ChangeCase {
    std::string name;
    std::function<void(const std::string& folder)> change;
};

class MediaWatchChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Waits, a bounded while, for `holds` to be true of the monitor's latest measurement.
bool await(const CacheMonitor& monitor, const std::function<bool(const CacheMeasurement&)>& holds) {
    // The steady clock keeps the deadline right if the system time is set meanwhile. The state is
    // polled every 10 ms, so `holds` should ask for something that lasts: a state that comes and
    // goes between two polls is missed, and the wait then ends in false.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // One copy for both tests below, so that `holds` judges the same measurement that was
        // found to be present. It is empty until the monitor has measured once.
        const std::optional<CacheMeasurement> latest = monitor.latest();
        if (latest && holds(*latest)) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class CacheMonitorTest : public ::testing::Test {
  protected:
    // The starting point the tests count from: one account of 1500 bytes in two files, of which
    // only the 1000-byte cloud document is purgeable.
    void SetUp() override {
        data.addMedia("account-1", "telegram-cloud-document-2-1", 1000);
        data.addMedia("account-1", "local-file", 500);
        host.homeFolder = home.path();
        host.bundleIdentifier = "ph.telegra.Telegraph";
        HostProcess::set(host);
    }

    // `home` has to stay above `data`, whose initializer takes its path from it; members are built
    // in the order they are declared.
    TemporaryFolder home;
    TelegramData data{home / "Documents/telegram-data"};
    HostProcessDescription host;
};

}  // namespace

TEST_P(MediaWatchChangeTest, SeesTheChangeOnceAndNothingWhenNothingChanges) {
    TemporaryFolder folder;
    filetree::writeText(folder / "entry", "x");
    MediaWatch watch;
    watch.watch({folder.path()});
    EXPECT_FALSE(watch.changed());

    GetParam().change(folder.path());

    // The first call reports the change and uses it up, so the second, with nothing done in
    // between, has to say no.
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaWatchChangeTest,
    ::testing::Values(
        ChangeCase{"Added", [](const std::string& f) { filetree::writeText(f + "/new", "y"); }},
        ChangeCase{"Removed", [](const std::string& f) { std::remove((f + "/entry").c_str()); }},
        ChangeCase{"Renamed",
                   [](const std::string& f) {
                       std::rename((f + "/entry").c_str(), (f + "/other").c_str());
                   }},
        ChangeCase{"Written",
                   [](const std::string& f) { filetree::writeText(f + "/entry", "longer"); }},
        ChangeCase{"GivenNewAttributes",
                   [](const std::string& f) { ::chmod((f + "/entry").c_str(), 0600); }}),
    CaseName());

// Asked twice because an ordinary change is reported once: a folder with no watch must not fall
// silent after the first answer, or its changes would be missed.
TEST(MediaWatchTest, AFolderThatCannotBeWatchedAlwaysCountsAsChanged) {
    TemporaryFolder folder;
    MediaWatch watch;
    watch.watch({folder / "missing"});
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed());
}

TEST_F(CacheMonitorTest, WalksTheFoldersAgainOnlyWhenTheyChange) {
    CacheMonitor monitor(host, 20ms);
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement&) { return true; }));
    const CacheMeasurement first = *monitor.latest();
    ASSERT_EQ(first.totals.accounts.size(), 1u);
    EXPECT_EQ(first.totals.accounts[0].totalBytes, 1500u);
    EXPECT_EQ(first.totals.accounts[0].purgeableEntries, 1u);

    // Rounds go on, the walk does not: the totals are as of later and walked at the same time.
    EXPECT_TRUE(await(monitor, [&](const CacheMeasurement& latest) {
        // 200 ms is about ten rounds of 20 ms, enough for a needless second walk to show up as a
        // newer `walkedAt`.
        return latest.currentAt > first.currentAt + 200ms;
    }));
    EXPECT_EQ(monitor.latest()->walkedAt, first.walkedAt);

    data.addMedia("account-1", "telegram-cloud-photo-size-1-2-y", 250);
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        // 1500 bytes from the fixture and the 250 just added. The check for an empty list comes
        // first because it guards the index.
        return !latest.totals.accounts.empty() && latest.totals.accounts[0].totalBytes == 1750;
    }));
    EXPECT_EQ(monitor.latest()->totals.accounts[0].purgeableEntries, 2u);
    // `first()` still gives the opening measurement although a later walk has replaced the latest
    // one.
    EXPECT_EQ(monitor.first()->walkedAt, first.walkedAt);
}

TEST_F(CacheMonitorTest, ALimitInUseThatThePreferencesFileDoesNotHoldIsAProblemUntilItIs) {
    // A folder in the file's place: the defaults keep the value in memory only.
    const std::string file = home / "Library/Preferences/ph.telegra.Telegraph.plist";
    // Must be there before the limit is set, so that the value has no file to go to. While no
    // limit is set, the folder alone is not reported as a problem, as the next wait checks.
    filetree::makeFolder(file);
    CacheMonitor monitor(host, 20ms);
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return !latest.settingsProblem && latest.storedLimit == 0;
    }));

    // `storedLimit` shows the new value although the file does not hold it; it is
    // `settingsProblem` that tells the two situations apart.
    NSUserDefaults::standardUserDefaults()->setInteger(314572800, "maxCacheLimit");
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.storedLimit == 314572800 &&
               latest.settingsProblem == "is not a defaults file that can be rewritten";
    }));

    ::rmdir(file.c_str());
    // The empty folder is out of the way now, so the value kept in memory can be written. The
    // limit stays the same and only the problem goes.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return !latest.settingsProblem && latest.storedLimit == 314572800;
    }));
}

namespace {

// Plays the automatic purge: a thread at a lower priority than the test's that removes the
// given files one by one, a few milliseconds apart, and then waits, idle, until it is let go.
class SlowBackgroundPurge {
  public:
    // The thread is started in the body, when every member it uses has been initialized. It reads
    // `files_` without the lock, which holds as long as nothing else touches the list after
    // construction.
    explicit SlowBackgroundPurge(std::vector<std::string> files) : files_(std::move(files)) {
        thread_ = std::thread([this] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness());
            for (const std::string& file : files_) {
                // With the 2 ms of work below, 30 files take at least 660 ms, so a monitor with 20
                // ms rounds gets to see the purge half done.
                std::this_thread::sleep_for(20ms);
                // Busy between removals, as a purge is.
                const auto until = std::chrono::steady_clock::now() + 2ms;
                while (std::chrono::steady_clock::now() < until) {
                }
                std::remove(file.c_str());
            }
            // `done_` is set after the last removal. The wait gives up the mutex, so `done()` can
            // be called meanwhile, and the thread stays alive but idle: a purge seen to end here
            // ended by idleness, not by the thread's exit. The predicate also covers a release
            // that comes before the wait.
            std::unique_lock lock(mutex_);
            done_ = true;
            letGo_.wait(lock, [this] { return released_; });
        });
    }
    // Releases the thread before joining it; the other way round the join would never return. If
    // files are left, the join lasts until they have been removed.
    ~SlowBackgroundPurge() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        letGo_.notify_all();
        thread_.join();
    }

    bool done() {
        std::lock_guard lock(mutex_);
        return done_;
    }

    // Below the test's own niceness; none when the test runs at the lowest priority already.
    static int niceness() {
        // 19 is the lowest priority there is. A test at 0 gives 10; one at 15 gives 19, not 25.
        return std::min(19, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())) + 10);
    }

  private:
    std::vector<std::string> files_;
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool done_ = false;
    bool released_ = false;
    std::thread thread_;
};

}  // namespace

TEST_F(CacheMonitorTest, TheAutomaticPurgeIsCountedWhileItRunsAndEndsWhenItsThreadIsIdle) {
    if (::getpriority(PRIO_PROCESS, 0) >= 19) {
        GTEST_SKIP() << "the test runs at the lowest priority: nothing can run below it";
    }
    // The account over the limit, with 40 purgeable files, and one under it.
    std::vector<std::string> purgeable;
    // 400 MB in all, well over the default limit. With the fixture's own document the account has
    // 41 purgeable files; 30 are removed below, which leaves 11.
    for (int i = 0; i < 40; ++i) {
        purgeable.push_back(data.addMedia(
            "account-1", "telegram-cloud-document-2-" + std::to_string(100 + i), 10'000'000));
    }
    data.addMedia("account-2", "telegram-cloud-document-2-7", 1000);
    CacheMonitor monitor(host, 20ms);
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement&) { return true; }));
    // The last 10 stay: the purge is left with files it did not remove.
    std::vector<std::string> removed(purgeable.begin(), purgeable.end() - 10);

    // Set after the first measurement and before the first removal, so that the count starts from
    // the full 41.
    monitor.setAutomaticPurgeDue(MainRunLoop::Clock::now());
    SlowBackgroundPurge purge(removed);

    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.automaticPurge && !latest.automaticPurge->progress.ended() &&
               latest.automaticPurge->progress.removed() > 0;
    }));
    const AutomaticPurgeState running = *monitor.latest()->automaticPurge;
    EXPECT_EQ(running.accounts, std::vector<std::string>{"account-1"});
    EXPECT_EQ(running.progress.total(), 41u);
    EXPECT_TRUE(running.progress.rate().has_value());
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.automaticPurge && latest.automaticPurge->progress.ended();
    }));
    // `purge` is still in scope, so its thread is waiting, not gone. This catches a monitor that
    // takes a pause between two removals for the end.
    EXPECT_TRUE(purge.done()) << "ended while the purge still ran";
    const AutomaticPurgeState ended = *monitor.latest()->automaticPurge;
    EXPECT_EQ(ended.progress.removed(), 30u);
    EXPECT_EQ(ended.progress.left(), 11u);
    EXPECT_EQ(ended.refusal, std::nullopt);
}

TEST_F(CacheMonitorTest, TheManualPurgeRunsWhileItsOverlayIsShownAndTakesItsFailuresFromTheLog) {
    const std::string log = home / "Documents/zemryLogs.txt";
    // A failure from before the purge. It must neither raise the count of failures nor become
    // `firstFailure`.
    filetree::writeText(log, "2026-01-01 00:00:00 - Failed to delete an-earlier-one: no\n");
    const std::string kept = data.addMedia("account-1", "telegram-cloud-document-2-2", 10);
    CacheMonitor monitor(host, 20ms);
    monitor.setLogPath(log);
    ASSERT_TRUE(monitor.start());
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return !latest.totals.accounts.empty() && latest.totals.accounts[0].purgeableEntries == 2;
    }));
    // The earlier line is read before the purge starts.
    std::this_thread::sleep_for(100ms);

    monitor.setManualPurgeShown(true);
    std::remove((data.mediaFolder("account-1") + "/telegram-cloud-document-2-1").c_str());
    // The temporary stream is closed at the end of this statement, so both lines are in the file
    // before the wait begins.
    std::ofstream(log, std::ios::app)
        << "2026-01-01 00:00:01 - Deleted: " << data.mediaFolder("account-1")
        << "/telegram-cloud-document-2-1\n"
        << "2026-01-01 00:00:01 - Failed to delete " << kept << ": Operation not permitted\n";
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.manualPurge && latest.manualPurge->failures == 1 &&
               latest.manualPurge->progress.removed() == 1;
    }));
    // One file is gone and the other has failed, yet the purge goes on: it ends when the overlay
    // is hidden, not when the work runs out.
    EXPECT_FALSE(monitor.latest()->manualPurge->progress.ended());
    monitor.setManualPurgeShown(false);

    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.manualPurge && latest.manualPurge->progress.ended();
    }));
    const ManualPurgeState ended = *monitor.latest()->manualPurge;
    EXPECT_EQ(ended.progress.total(), 2u);
    EXPECT_EQ(ended.progress.left(), 1u);
    // The message is kept without the time stamp that precedes it in the log.
    EXPECT_EQ(ended.firstFailure, "Failed to delete " + kept + ": Operation not permitted");
}

}  // namespace kelvane
