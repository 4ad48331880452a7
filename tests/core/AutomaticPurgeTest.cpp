#include "core/AutomaticPurge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/FreshCachedBasePath.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;
using Tree = std::map<std::string, std::string>;

class AutomaticPurgeTest : public SandboxTest {
  protected:
    AutomaticPurgeTest() : data(inHome("Documents/telegram-data")) {}

    // Signed, so that a test can also store a negative limit.
    void storeLimit(int64_t limit) {
        NSUserDefaults::standardUserDefaults()->setInteger(limit, "maxCacheLimit");
    }
    bool present(const std::string& path) const { return filetree::exists(path); }

    TelegramData data;
    // The base path found by one pass is remembered for the next, so a test that expects none
    // needs the record to start out unset.
    FreshCachedBasePath basePathRecord;
};

// `store` tells a limit that was never stored from a stored 0; when it is false, `stored` is
// ignored. `total` is the size of the whole account in bytes and must be at least 1000, the size
// of the purgeable file.
struct LimitCase {
    const char* name;
    bool store;
    int64_t stored;
    uint64_t total;
    bool purged;
};

class CacheLimitTest : public AutomaticPurgeTest,
                       public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CacheLimitTest, PurgesAllPurgeableFilesOnceTheTotalReachesTheLimit) {
    const LimitCase& c = GetParam();
    if (c.store) {
        storeLimit(c.stored);
    }
    // The total is made of one purgeable file and one that is not.
    std::string purgeable = data.addMedia("account-1", "telegram-cloud-document-2-1", 1000);
    // Fills the account up to exactly `total`: for 5000, 1000 purgeable bytes and 4000 others. The
    // name lacks a purgeable prefix, so the file counts towards the limit but must stay.
    std::string kept = data.addMedia("account-1", "local-file", c.total - 1000);
    autoClearCache();
    EXPECT_EQ(present(purgeable), !c.purged);
    EXPECT_TRUE(present(kept));
}

// The pairs one byte apart pin the comparison: a total equal to the limit purges, one byte less
// does not. A stored 0 behaves like no stored limit. A stored -1 keeps the file even at
// 2,000,000,000,000 bytes, as if it were read as unsigned, where -1 is the largest value.
INSTANTIATE_TEST_SUITE_P(
    Limits, CacheLimitTest,
    ::testing::Values(LimitCase{"DefaultExactlyReached", false, 0, kDefaultCacheLimit, true},
                      LimitCase{"DefaultOneByteShort", false, 0, kDefaultCacheLimit - 1, false},
                      LimitCase{"StoredZeroMeansDefault", true, 0, kDefaultCacheLimit, true},
                      LimitCase{"StoredZeroOneByteShort", true, 0, kDefaultCacheLimit - 1, false},
                      LimitCase{"StoredLimitReached", true, 209715200, 209715200, true},
                      LimitCase{"StoredLimitNotReached", true, 209715200, 209715199, false},
                      LimitCase{"SmallStoredLimit", true, 5000, 5000, true},
                      LimitCase{"NegativeExceedsEveryTotal", true, -1, 2000000000000, false},
                      LimitCase{"FarOverTheLimit", false, 0, 5 * kDefaultCacheLimit, true}),
    CaseName());

TEST_F(AutomaticPurgeTest, OnlyAccountsOverTheLimitArePurged) {
    storeLimit(1000);
    std::string over = data.addMedia("account-over", "telegram-cloud-photo-size-1-5-y", 1500);
    std::string under = data.addMedia("account-under", "telegram-cloud-photo-size-1-6-y", 999);
    autoClearCache();
    EXPECT_FALSE(present(over));
    EXPECT_TRUE(present(under));
    EXPECT_EQ(basePathRecord.path(), data.basePath());
}

// The prefix alone is enough, its case matters, and it must stand at the very start of the name.
// "telegram-cloud-photo" stays because the photo prefix includes "-size". The 13 files hold 130
// bytes in one account, so the limit of 1 is reached and the name alone decides.
TEST_F(AutomaticPurgeTest, OnlyNamesWithAPurgeablePrefixGo) {
    storeLimit(1);
    const std::map<std::string, bool> names = {
        {"telegram-cloud-document", true},
        {"telegram-cloud-document-size", true},
        {"telegram-cloud-photo-size", true},
        {"telegram-cloud-document-2-123", true},
        {"telegram-cloud-document-size-4-9-m", true},
        {"telegram-cloud-photo-size-1-7-y", true},
        {"Telegram-cloud-document-1", false},
        {"telegram-cloud-doc", false},
        {"telegram-cloud-photo", false},
        {"xtelegram-cloud-document", false},
        {"partial-telegram-cloud-document-1", false},
        {"telegram-cloud-video-1", false},
        {"cache", false},
    };
    for (const auto& [name, purgeable] : names) {
        data.addMedia("account-1", name, 10);
    }
    autoClearCache();
    for (const auto& [name, purgeable] : names) {
        EXPECT_EQ(present(data.mediaFolder("account-1") + "/" + name), !purgeable) << name;
    }
}

// The 500 bytes reach the limit of 100 although none of them may be removed. The snapshot shows
// that the pass then leaves the whole tree as it was.
TEST_F(AutomaticPurgeTest, AnAccountHeldOverTheLimitByOtherFilesKeepsThem) {
    storeLimit(100);
    std::string other = data.addMedia("account-1", "video.mp4", 500);
    Tree before = filetree::snapshot(data.basePath());
    autoClearCache();
    EXPECT_EQ(filetree::snapshot(data.basePath()), before);
    EXPECT_TRUE(present(other));
}

TEST_F(AutomaticPurgeTest, AnEmptyMediaFolderRemovesNothing) {
    storeLimit(-5);  // would purge anything counted; nothing to count here
    data.addAccount("account-1");
    Tree before = filetree::snapshot(data.basePath());
    autoClearCache();
    EXPECT_EQ(filetree::snapshot(data.basePath()), before);
}

// "account-" counts with nothing after the dash, while another case or a missing dash does not.
// The plain file "account-file" and the account without a media folder must be passed over without
// ending the pass, which the purged file in "account-zzz" checks.
TEST_F(AutomaticPurgeTest, AccountFoldersAreNamedAccountDashAndMustHoldPostboxMedia) {
    storeLimit(1);
    std::string exact = data.addMedia("account-", "telegram-cloud-document-1", 10);
    std::string wrongCase = data.addMedia("Account-2", "telegram-cloud-document-1", 10);
    std::string noPrefix = data.addMedia("accounts", "telegram-cloud-document-1", 10);
    filetree::makeFile(data.basePath() + "/account-file");
    filetree::makeFolder(data.accountFolder("account-no-media") + "/postbox");
    std::string later = data.addMedia("account-zzz", "telegram-cloud-document-1", 10);
    autoClearCache();
    EXPECT_FALSE(present(exact));
    EXPECT_TRUE(present(wrongCase));
    EXPECT_TRUE(present(noPrefix));
    EXPECT_FALSE(present(later));
}

// The folder's name has a purgeable prefix, so it goes as a whole, inner file included. With a
// limit of 1 the size of the folder entry itself is enough to start the purge.
TEST_F(AutomaticPurgeTest, APurgeableSubfolderCountsItsOwnSizeAndGoesWithItsContents) {
    storeLimit(1);
    std::string folder = data.mediaFolder("account-1") + "/telegram-cloud-document-folder";
    filetree::makeFile(folder + "/inner/file", 10'000'000);
    autoClearCache();
    EXPECT_FALSE(present(folder));
}

// If the 50,000,000 bytes inside "folder" were counted, the total would pass the limit of
// 1,000,000 and the purgeable file would go. That it stays shows that only the folder's own entry
// is measured.
TEST_F(AutomaticPurgeTest, ASubfolderIsNotEnteredWhenMeasuring) {
    storeLimit(1'000'000);
    std::string purgeable = data.addMedia("account-1", "telegram-cloud-document-1", 10);
    filetree::makeFile(data.mediaFolder("account-1") + "/folder/huge", 50'000'000);
    autoClearCache();
    EXPECT_TRUE(present(purgeable));
}

// Removal must take the link and not follow it into the folder it points to.
TEST_F(AutomaticPurgeTest, APurgeableLinkGoesButItsTargetStays) {
    storeLimit(1);
    filetree::makeFile(inHome("outside/precious"), 10);
    filetree::makeLink(data.mediaFolder("account-1") + "/telegram-cloud-document-link",
                       inHome("outside"));
    // Ten plain bytes bring the account over the limit, so the purge does not depend on what size
    // the link itself reports.
    data.addMedia("account-1", "other", 10);
    autoClearCache();
    EXPECT_FALSE(present(data.mediaFolder("account-1") + "/telegram-cloud-document-link"));
    EXPECT_EQ(filetree::snapshot(inHome("outside")), (Tree{{"precious", "file 10"}}));
}

// The file is large and has a purgeable name but lies outside the data folder, so nothing under
// home may change.
TEST_F(AutomaticPurgeTest, NoDataFolderLeavesEverythingAlone) {
    filetree::makeFile(inHome("Documents/other/telegram-cloud-document-1"), 500'000'000);
    Tree before = filetree::snapshot(home());
    autoClearCache();
    EXPECT_EQ(filetree::snapshot(home()), before);
}

TEST_F(AutomaticPurgeTest, ABasePathThatCannotBeListedEndsThePass) {
    storeLimit(1);
    std::string file = data.addMedia("account-1", "telegram-cloud-document-1", 10);
    ScopedFaultInjection faults;
    faults.manager().fail(Call::Listing, data.basePath());
    autoClearCache();
    EXPECT_TRUE(present(file));
    // No attributes were asked for, so the pass ended at the failed listing and did not merely
    // keep the file later on.
    EXPECT_EQ(faults.manager().count(Call::Attributes), 0);
}

// Each of the first three accounts meets a different fault, and the fourth must still be purged.
// Within account-2, the readable entries still hold 20 bytes, enough for the limit of 1, and the
// entry after the failed removal must still go.
TEST_F(AutomaticPurgeTest, EachFailureAffectsOnlyItsOwnFolderOrEntry) {
    storeLimit(1);
    // account-1: its media folder cannot be listed.
    std::string unlisted = data.addMedia("account-1", "telegram-cloud-document-1", 10);
    // account-2: one entry's attributes cannot be read, one removal fails.
    std::string unreadable = data.addMedia("account-2", "telegram-cloud-document-a", 10);
    std::string stuck = data.addMedia("account-2", "telegram-cloud-document-b", 10);
    std::string next = data.addMedia("account-2", "telegram-cloud-document-c", 10);
    // account-3: its postbox cannot be found.
    std::string hidden = data.addMedia("account-3", "telegram-cloud-document-1", 10);
    // account-4: untouched by faults.
    std::string last = data.addMedia("account-4", "telegram-cloud-document-1", 10);
    ScopedFaultInjection faults;
    faults.manager().fail(Call::Listing, data.mediaFolder("account-1"));
    faults.manager().fail(Call::Attributes, unreadable);
    faults.manager().fail(Call::Removal, stuck);
    faults.manager().fail(Call::Exists, data.accountFolder("account-3") + "/postbox");
    autoClearCache();
    EXPECT_TRUE(present(unlisted));
    EXPECT_TRUE(present(unreadable));  // neither counted nor purged
    EXPECT_TRUE(present(stuck));
    EXPECT_FALSE(present(next));
    EXPECT_TRUE(present(hidden));
    EXPECT_FALSE(present(last));
}

// The file is in the listing but is deleted just before its attributes are asked for. The other
// entry's 10 bytes still reach the limit, so it must be purged as usual.
TEST_F(AutomaticPurgeTest, AnEntryThatVanishesBeforeItsQueryIsSkipped) {
    storeLimit(1);
    std::string vanishing = data.addMedia("account-1", "telegram-cloud-document-a", 10);
    std::string next = data.addMedia("account-1", "telegram-cloud-document-b", 10);
    ScopedFaultInjection faults;
    faults.manager().before(Call::Attributes, vanishing,
                            [vanishing] { std::remove(vanishing.c_str()); });
    autoClearCache();
    EXPECT_FALSE(present(next));
}

// A limit read once at the start would be 1 and purge both files. The two hooks make the outcome
// the same in either order of the accounts: listing account-2 sets -1, which keeps its file, and
// measuring account-1 sets 1 again, which purges its own.
TEST_F(AutomaticPurgeTest, TheLimitIsReadAnewForEveryAccount) {
    storeLimit(1);
    std::string first = data.addMedia("account-1", "telegram-cloud-document-1", 10);
    std::string second = data.addMedia("account-2", "telegram-cloud-document-1", 10);
    ScopedFaultInjection faults;
    // The user picks a larger limit while the first account is being measured.
    faults.manager().before(Call::Listing, data.mediaFolder("account-2"),
                            [this] { storeLimit(-1); });
    faults.manager().before(Call::Attributes, first, [this] { storeLimit(1); });
    autoClearCache();
    EXPECT_FALSE(present(first));
    EXPECT_TRUE(present(second));
}

TEST_F(AutomaticPurgeTest, AMissingDataFolderLeavesTheCachedBasePathUnset) {
    autoClearCache();
    EXPECT_EQ(basePathRecord.path(), std::nullopt);
}

TEST_F(AutomaticPurgeTest, ABasePathFoundOnceIsWalkedAgainWhenDiscoveryFindsNothing) {
    storeLimit(1);
    data.addAccount("account-1");
    autoClearCache();
    ASSERT_EQ(basePathRecord.path(), data.basePath());
    std::string file = data.addMedia("account-1", "telegram-cloud-document-1", 10);
    ScopedFaultInjection faults;
    faults.manager().fail(Call::Exists, data.basePath());
    autoClearCache();
    EXPECT_FALSE(present(file));
    EXPECT_EQ(basePathRecord.path(), data.basePath());
}

}  // namespace kelvane
