// The demo sandbox that kelvane-sim writes with --make-demo, and the fresh one it makes in a
// new temporary folder when it is started without --home.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/sim/SimHarness.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// 100 * 1024 * 1024 bytes. The tests below count an account with exactly this many bytes as over
// the limit, since they compare with >=.
constexpr uint64_t kDefaultCacheLimit = 104857600;

// Compares only the last component, so "/tmp/x/kelvane-demo-1" starts with "kelvane-demo-". For a
// path without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
bool startsWith(const std::string& path, const std::string& prefix) {
    return path.substr(path.rfind('/') + 1).starts_with(prefix);
}

// Bytes of disk the files below `root` take.
uint64_t diskUsage(const std::string& root) {
    uint64_t blocks = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat status {};
        // lstat does not follow links, so a link's target is not counted, and folders are left out
        // because only regular files pass. An entry that cannot be read adds nothing.
        if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            blocks += static_cast<uint64_t>(status.st_blocks);
        }
    }
    // st_blocks counts units of 512 bytes on Linux, whatever the block size of the file system. It
    // reflects allocated space, so the holes of a sparse file cost nothing, while st_size would
    // report its full length.
    return blocks * 512;
}

}  // namespace

TEST(DemoSandboxTest, HoldsTwoAccountsOneOverTheDefaultLimitAndOneUnder) {
    TemporaryFolder sandbox;
    SubprocessResult made = runSim({"--make-demo", sandbox.path()}, "");
    ASSERT_EQ(made.exitCode, 0) << made.errors;

    const std::vector<MediaAccount> accounts = readAccounts(sandbox / "Documents/telegram-data");
    // Asserted, not expected, because accounts[0] and accounts[1] are indexed further down.
    ASSERT_EQ(accounts.size(), 2u);
    // The two counters make the test independent of which account is the large one; it only
    // requires one on either side of the limit.
    int over = 0;
    int under = 0;
    for (const MediaAccount& account : accounts) {
        SCOPED_TRACE(account.name);
        (account.totalBytes >= kDefaultCacheLimit ? over : under) += 1;
        EXPECT_GE(account.purgeable.size() + account.kept.size(), 50u);
        // Every kind of entry the app writes, and entries that are not cached cloud media.
        for (const char* prefix : {"telegram-cloud-document-2-", "telegram-cloud-photo-size-1-",
                                   "telegram-cloud-document-size-4-"}) {
            EXPECT_TRUE(
                std::any_of(account.purgeable.begin(), account.purgeable.end(),
                            [&](const std::string& path) { return startsWith(path, prefix); }))
                << prefix;
        }
        EXPECT_TRUE(
            std::any_of(account.purgeable.begin(), account.purgeable.end(),
                        [](const std::string& path) { return path.ends_with("_partial"); }));
        EXPECT_TRUE(filetree::exists(account.media + "/cache"));
        EXPECT_GE(account.kept.size(), 2u) << "the cache folder and local files";
        // Purging leaves the account under the limit.
        EXPECT_LT(account.keptBytes, kDefaultCacheLimit);
    }
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    // Together the accounts need far more purgeable entries than the 50 entries of any kind that
    // the loop asks of one account.
    EXPECT_GE(accounts[0].purgeable.size() + accounts[1].purgeable.size(), 300u);
    // Sparse: hundreds of megabytes that take next to no disk.
    EXPECT_LT(diskUsage(sandbox.path()), 1'000'000u);
}

TEST(DemoSandboxTest, IsTheSameTreeEveryTime) {
    TemporaryFolder first;
    TemporaryFolder second;
    ASSERT_EQ(runSim({"--make-demo", first.path()}, "").exitCode, 0);
    ASSERT_EQ(runSim({"--make-demo", second.path()}, "").exitCode, 0);
    // The two sandboxes lie in different folders, so the snapshots can only match if nothing in
    // them depends on where the sandbox was made.
    EXPECT_EQ(filetree::snapshot(first.path()), filetree::snapshot(second.path()));
}

TEST(DemoSandboxTest, RefusesAFolderThatHoldsTelegramDataAlready) {
    TemporaryFolder sandbox;
    // A single file deep inside is enough to make telegram-data exist. Its content is compared
    // through the snapshot, so both overwriting it and adding demo files next to it would fail the
    // test.
    filetree::writeText(sandbox / "Documents/telegram-data/account-1/postbox/media/mine", "x");
    const auto before = filetree::snapshot(sandbox.path());

    SubprocessResult made = runSim({"--make-demo", sandbox.path()}, "");

    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.errors.find("already exists"), std::string::npos) << made.errors;
    EXPECT_EQ(filetree::snapshot(sandbox.path()), before);
}

TEST(DemoSandboxTest, WithoutAHomeTheAppRunsInAFreshDemoSandboxInTheTemporaryFolder) {
    TemporaryFolder temporary;
    SubprocessResult run = runSim({}, "screen\n", {"TMPDIR=" + temporary.path()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
        made.push_back(entry.path().string());
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(startsWith(made[0], "kelvane-demo-")) << made[0];
    // Standard output is the script's; the sandbox and the reminder go to standard error.
    EXPECT_EQ(run.errors, "Demo sandbox: " + made[0] + "\nThe demo sandbox stays in " + made[0] +
                              "; remove it when done.\n");
    EXPECT_EQ(run.output.find("Demo sandbox"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Home    " + made[0] + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(readAccounts(made[0] + "/Documents/telegram-data").size(), 2u);
}

TEST(DemoSandboxTest, ARelativeTemporaryFolderStillGivesTheAppAnAbsoluteHome) {
    TemporaryFolder temporary;
    const std::string relative = std::filesystem::relative(temporary.path()).string();
    ASSERT_FALSE(relative.starts_with('/')) << relative;
    // The tweak finds the app's data only in an absolute home: then its automatic purge clears
    // the account that is over the limit.
    SubprocessResult run = runSim({}, "expect-status cleared 10\nscreen\n", {"TMPDIR=" + relative});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
        made.push_back(entry.path().string());
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NE(run.errors.find("Demo sandbox: " + made[0] + "\n"), std::string::npos) << run.errors;
    EXPECT_NE(run.output.find("Home    " + made[0] + "\n"), std::string::npos) << run.output;
}

}  // namespace kelvane
