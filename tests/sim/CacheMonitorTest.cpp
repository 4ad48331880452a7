// What the status lines are made from: the inotify watch that tells whether the media folders
// changed, and the monitor that measures in the background, walking the folders again only when
// they changed, and checks that a picked limit reached the preferences file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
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

struct ChangeCase {
    std::string name;
    std::function<void(const std::string& folder)> change;
};

class MediaWatchChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Waits, a bounded while, for `holds` to be true of the monitor's latest measurement.
bool await(const CacheMonitor& monitor, const std::function<bool(const CacheMeasurement&)>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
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
    void SetUp() override {
        data.addMedia("account-1", "telegram-cloud-document-2-1", 1000);
        data.addMedia("account-1", "local-file", 500);
        host.homeFolder = home.path();
        host.bundleIdentifier = "ph.telegra.Telegraph";
        HostProcess::set(host);
    }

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

TEST(MediaWatchTest, AFolderThatCannotBeWatchedAlwaysCountsAsChanged) {
    TemporaryFolder folder;
    MediaWatch watch;
    watch.watch({folder / "missing"});
    EXPECT_TRUE(watch.changed());
    EXPECT_TRUE(watch.changed());
}

TEST_F(CacheMonitorTest, WalksTheFoldersAgainOnlyWhenTheyChange) {
    CacheMonitor monitor(host, 20ms);
    monitor.start();
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement&) { return true; }));
    const CacheMeasurement first = *monitor.latest();
    ASSERT_EQ(first.totals.accounts.size(), 1u);
    EXPECT_EQ(first.totals.accounts[0].totalBytes, 1500u);
    EXPECT_EQ(first.totals.accounts[0].purgeableEntries, 1u);

    // Rounds go on, the walk does not: the totals are as of later and walked at the same time.
    EXPECT_TRUE(await(monitor, [&](const CacheMeasurement& latest) {
        return latest.currentAt > first.currentAt + 200ms;
    }));
    EXPECT_EQ(monitor.latest()->walkedAt, first.walkedAt);

    data.addMedia("account-1", "telegram-cloud-photo-size-1-2-y", 250);
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return !latest.totals.accounts.empty() && latest.totals.accounts[0].totalBytes == 1750;
    }));
    EXPECT_EQ(monitor.latest()->totals.accounts[0].purgeableEntries, 2u);
    EXPECT_EQ(monitor.first()->walkedAt, first.walkedAt);
}

TEST_F(CacheMonitorTest, APickThatReachedThePreferencesFileIsNoProblemAndOneThatDidNotIs) {
    CacheMonitor monitor(host, 20ms);
    monitor.start();
    ASSERT_TRUE(await(monitor, [](const CacheMeasurement&) { return true; }));

    monitor.notePick();
    monitor.notePicked();
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return latest.settingsProblem ==
               "the picked limit did not reach Library/Preferences/ph.telegra.Telegraph.plist";
    }));

    monitor.notePick();
    NSUserDefaults::standardUserDefaults()->setInteger(314572800, "maxCacheLimit");
    monitor.notePicked();
    EXPECT_TRUE(await(monitor, [](const CacheMeasurement& latest) {
        return !latest.settingsProblem && latest.storedLimit == 314572800;
    }));
}

}  // namespace kelvane
