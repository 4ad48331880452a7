#include "core/CacheOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "log/DiagnosticLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/UnicodeConversion.h"
#include "tests/support/CacheSizeReportPrinter.h"
#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/ScopedDefaultFileManager.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// What the real file manager says when `path` cannot be listed, read or removed.
std::string listingFailure(const std::string& path) {
    // The text comes from a call that really fails, so the path must already be in its failing
    // state when this runs.
    return NSFileManager::defaultManager()
        ->contentsOfDirectoryAtPath(path)
        .error()
        .localizedDescription();
}
std::string attributesFailure(const std::string& path) {
    return NSFileManager::defaultManager()
        ->attributesOfItemAtPath(path)
        .error()
        .localizedDescription();
}
// This truly attempts the removal. Call it after the operation under test and for a path that is
// already gone; an existing item would be deleted and leave no error to read.
std::string removalFailure(const std::string& path) {
    return NSFileManager::defaultManager()->removeItemAtPath(path).error().localizedDescription();
}

class CacheOperationsTest : public LogSandboxTest {
  protected:
    // Only Documents is created here. The telegram-data folder appears once a test adds something
    // to it, and the tests for a missing base path depend on that.
    CacheOperationsTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
    }

    // The messages logged so far. The log file is prepared here when nothing was logged yet.
    Lines messages() const {
        // Checked before reading, so that a log kept in another place shows up as a wrong path and
        // not merely as missing lines.
        EXPECT_EQ(logFilePath(), documentsLog());
        return loggedMessages(documentsLog());
    }

    // Two empty account folders, in the order in which the base path lists them: the walk
    // follows the file system's order, which is not that of the names.
    std::pair<std::string, std::string> twoAccountsInListingOrder() {
        // Call this while the base path holds nothing else: entries 0 and 1 of the listing are
        // taken as the accounts without a look at their names.
        filetree::makeFolder(data.accountFolder("account-1"));
        filetree::makeFolder(data.accountFolder("account-2"));
        auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(data.basePath());
        EXPECT_TRUE(names.has_value());
        return {(*names)[0], (*names)[1]};
    }

    // The media folder's names in listing order.
    static std::vector<std::string> listed(const std::string& folder) {
        // Expected log lines are built from this order, so take it after the last file is made and
        // before a purge removes any.
        return NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value();
    }

    CacheOperations operations;
    TelegramData data;
};

// determineBasePath

TEST_F(CacheOperationsTest, AFoundBasePathWritesNoLine) {
    data.addAccount("account-1");
    EXPECT_EQ(operations.determineBasePath(), data.basePath());
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(CacheOperationsTest, NoAppGroupContainerIsLoggedOnEveryCall) {
    // Two calls must give two lines: neither the failed search nor its message is remembered from
    // the first call.
    EXPECT_EQ(operations.determineBasePath(), std::nullopt);
    EXPECT_EQ(operations.determineBasePath(), std::nullopt);
    EXPECT_EQ(messages(), (Lines{"AppGroup does not exist.", "AppGroup does not exist."}));
}

TEST_F(CacheOperationsTest, AContainerWithoutDataIsLoggedAndADataFolderMadeLaterIsFound) {
    HostProcessDescription host = HostProcess::current();
    // The key is "group." followed by the host's bundle identifier. Starting from the current
    // description leaves the other host properties as they were.
    host.groupContainers["group.ph.telegra.Telegraph"] = inHome("Group");
    describeHost(host);
    filetree::makeFolder(inHome("Group"));
    EXPECT_EQ(operations.determineBasePath(), std::nullopt);
    // The host is not described again; the second call finds the folder only because it looks at
    // the disk anew. That call succeeds, which is why the log ends with a single line.
    filetree::makeFolder(inHome("Group/telegram-data"));
    EXPECT_EQ(operations.determineBasePath(), inHome("Group/telegram-data"));
    EXPECT_EQ(messages(), Lines{"Telegram data folder not found."});
}

// Both walks: failures that end the operation or skip an account.

TEST_F(CacheOperationsTest, WithoutABasePathNothingIsDeletedAndTheReportFails) {
    operations.clearCache();
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::baseUnreadable());
    const std::string noBase = "[ERROR] Failed to read base path: No data folder was found.";
    EXPECT_EQ(messages(),
              (Lines{"AppGroup does not exist.", noBase, "AppGroup does not exist.", noBase}));
}

TEST_F(CacheOperationsTest, ABasePathThatCannotBeListedEndsBothWalks) {
    // A plain file named "telegram-data" is found, then fails to list.
    filetree::writeText(data.basePath(), "not a folder");
    operations.clearCache();
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::baseUnreadable());
    const std::string line = "[ERROR] Failed to read base path: " + listingFailure(data.basePath());
    EXPECT_EQ(messages(), (Lines{line, line}));
    EXPECT_EQ(filetree::readText(data.basePath()), "not a folder");
}

TEST_F(CacheOperationsTest, ABasePathWithoutAccountsReportsZeroMBAndWritesNothing) {
    filetree::makeFile(data.basePath() + "/accounts-shared-data", 10);
    filetree::makeFolder(data.basePath() + "/Account-1/postbox/media");
    filetree::makeFile(data.basePath() + "/Account-1/postbox/media/telegram-cloud-document-1", 10);
    operations.clearCache();
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::noAccountMeasured());
    EXPECT_EQ(messages(), Lines{});
    EXPECT_TRUE(
        filetree::exists(data.basePath() + "/Account-1/postbox/media/telegram-cloud-document-1"));
}

TEST_F(CacheOperationsTest, AnAccountEntryThatIsAPlainFileIsSkippedAtItsPostbox) {
    filetree::writeText(data.accountFolder("account-file"), "");
    operations.clearCache();
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::noAccountMeasured());
    const std::string line =
        "Skipping: " + data.accountFolder("account-file") + "/postbox (Not Found)";
    EXPECT_EQ(messages(), (Lines{line, line}));
}

// An account that cannot be measured, listed before one that can.
struct SkippedAccountCase {
    std::string name;
    // Builds the situation in the account folder; gives the line it must produce.
    std::function<std::string(const std::string& account)> build;
};

class SkippedAccountTest : public CacheOperationsTest,
                           public ::testing::WithParamInterface<SkippedAccountCase> {
  protected:
    void SetUp() override {
        CacheOperationsTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the rest
        // would still run for a test that has already been skipped.
        if (IsSkipped()) {
            return;
        }
        // The defect goes into the account listed first. The report stops after the first account
        // it can measure, so a defect in the second would never be reached.
        auto [first, second] = twoAccountsInListingOrder();
        skippedLine = GetParam().build(data.accountFolder(first));
        purgeable = data.addMedia(second, "telegram-cloud-photo-size-1-2-y", 1500);
        kept = data.addMedia(second, "thumbnail.jpg", 500);
    }

    std::string skippedLine;
    std::string purgeable;
    std::string kept;
};

TEST_P(SkippedAccountTest, TheManualPurgeLogsItAndClearsTheNextAccount) {
    // The second account shows that the walk goes on after the skipped one. Of its two files only
    // the photo has a purgeable prefix, so the thumbnail stays and gets no line.
    operations.clearCache();
    EXPECT_EQ(messages(), (Lines{skippedLine, "Deleted: " + purgeable}));
    EXPECT_FALSE(filetree::exists(purgeable));
    EXPECT_TRUE(filetree::exists(kept));
}

TEST_P(SkippedAccountTest, TheSizeReportLogsItAndMeasuresTheNextAccount) {
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(2000));
    EXPECT_EQ(messages(), Lines{skippedLine});
}

INSTANTIATE_TEST_SUITE_P(
    Situations, SkippedAccountTest,
    ::testing::Values(SkippedAccountCase{"NoPostbox",
                                         [](const std::string& account) {
                                             // An empty account folder is already the situation
                                             // wanted, so nothing is built.
                                             return "Skipping: " + account + "/postbox (Not Found)";
                                         }},
                      SkippedAccountCase{"NoMedia",
                                         [](const std::string& account) {
                                             filetree::makeFolder(account + "/postbox");
                                             return "Skipping: " + account +
                                                    "/postbox/media (Not Found)";
                                         }},
                      SkippedAccountCase{"PostboxIsAFile",
                                         [](const std::string& account) {
                                             // Nothing can exist below a plain file, so the
                                             // postbox passes its own check and the line names the
                                             // media path, just as when media is missing.
                                             filetree::writeText(account + "/postbox", "");
                                             return "Skipping: " + account +
                                                    "/postbox/media (Not Found)";
                                         }},
                      SkippedAccountCase{"MediaIsAFile",
                                         [](const std::string& account) {
                                             // Here the path exists, so the check for a missing
                                             // folder passes and the listing is what fails. The
                                             // line therefore carries the system's error text in
                                             // place of "(Not Found)".
                                             const std::string media = account + "/postbox/media";
                                             filetree::writeText(media, "");
                                             return "Failed to read media folder: " +
                                                    listingFailure(media);
                                         }}),
    CaseName());

// The size report

TEST_F(CacheOperationsTest, TheSizeReportMeasuresOnlyTheFirstListedAccount) {
    auto [first, second] = twoAccountsInListingOrder();
    data.addMedia(first, "telegram-cloud-document-2-1", 3'000'000);
    data.addMedia(first, "local-video.mp4", 1'500'000);
    data.addMedia(first, ".hidden", 10);
    data.addMedia(second, "telegram-cloud-document-2-2", 900'000'000);
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(4'500'010));
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(CacheOperationsTest, AnEmptyMediaFolderIsMeasuredAsZero) {
    data.addAccount("account-1");
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(0));
}

TEST_F(CacheOperationsTest, AnEntryThatVanishesBeforeItsAttributesAddsNothing) {
    const std::string media = data.addAccount("account-1");
    data.addMedia("account-1", "telegram-cloud-document-2-1", 1'000'000);
    const std::string vanishing = data.addMedia("account-1", "telegram-cloud-document-2-2", 5'000);
    data.addMedia("account-1", "telegram-cloud-document-2-3", 2'000'000);
    ScopedFaultInjection faults;
    // A concurrent purge removes it between the listing and its attribute query.
    faults.manager().before(Call::Attributes, vanishing,
                            [vanishing] { std::remove(vanishing.c_str()); });
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(3'000'000));
    EXPECT_EQ(messages(), Lines{"Failed to get file attributes: " + attributesFailure(vanishing)});
}

TEST_F(CacheOperationsTest, ALargeFolderIsMeasuredByWorkersWithFailureLinesInListingOrder) {
    // Enough entries for several listing batches, each measured on the workers.
    data.addAccount("account-1");
    uint64_t total = 0;
    for (int i = 0; i < 12'000; ++i) {
        data.addMedia("account-1",
                      "telegram-cloud-document-2-" + std::to_string(i) + "-" + std::string(40, 'n'),
                      static_cast<uint64_t>(i));
        total += static_cast<uint64_t>(i);
    }
    const std::vector<std::string> names = listed(data.mediaFolder("account-1"));
    ScopedFaultInjection faults;
    Lines expected;
    for (std::size_t index :
         {std::size_t{3}, std::size_t{4'500}, std::size_t{4'501}, names.size() - 1}) {
        const std::string entry = data.mediaFolder("account-1") + "/" + names[index];
        faults.manager().fail(Call::Attributes, entry, EIO);
        expected.push_back(
            "Failed to get file attributes: " +
            NSError::posix(EIO, "read the attributes of", entry).localizedDescription());
        total -= std::stoull(names[index].substr(std::string("telegram-cloud-document-2-").size()));
    }
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(total));
    EXPECT_EQ(messages(), expected);
}

// Measures each entry slowly, so that workers are busy with a batch while the listing goes on,
// and runs out of memory at the media folder's second listing batch. Counts the entries measured
// through a descriptor that was closed meanwhile: the media folder's handle, gone too early.
class ListingRunsOutOfMemory : public NSFileManager {
  public:
    std::atomic<int> measuredThroughAClosedHandle{0};

    std::expected<void, NSError> contentsOfFolderInBatches(
        const FolderHandle& folder, const NSFolderBatchVisitor& visit) override {
        if (!folder.path().ends_with("/media")) {
            return NSFileManager::contentsOfFolderInBatches(folder, visit);
        }
        int batches = 0;
        return NSFileManager::contentsOfFolderInBatches(folder,
                                                        [&](std::span<const EntryName> names) {
                                                            if (++batches == 2) {
                                                                throw std::bad_alloc();
                                                            }
                                                            return visit(names);
                                                        });
    }

    std::expected<NSFileAttributes, NSError> attributesOfItemInFolder(const FolderHandle& folder,
                                                                      EntryName name) override {
        std::this_thread::sleep_for(1ms);
        auto attributes = NSFileManager::attributesOfItemInFolder(folder, name);
        if (!attributes && attributes.error().code() == EBADF) {
            ++measuredThroughAClosedHandle;
        }
        return attributes;
    }
};

TEST_F(CacheOperationsTest, ASizeReportThatRunsOutOfMemoryEndsItsMeasuringBeforeTheFolderGoes) {
    data.addAccount("account-1");
    for (int i = 0; i < 12'000; ++i) {
        data.addMedia("account-1", "telegram-cloud-document-" + std::to_string(i));
    }
    auto files = std::make_shared<ListingRunsOutOfMemory>();
    ScopedDefaultFileManager scoped(files);

    EXPECT_THROW((void)operations.reportCacheSize(), std::bad_alloc);
    EXPECT_EQ(files->measuredThroughAClosedHandle.load(), 0);
}

// Hands over the first batch of the media folder's listing and then fails it, as a read that
// fails part-way does; the attributes of the entries named in `vanished` cannot be read.
class ListingFailsPartWay : public FaultInjectingFileManager {
  public:
    explicit ListingFailsPartWay(std::string media) : media_(std::move(media)) {}

    std::expected<void, NSError> contentsOfFolderInBatches(
        const FolderHandle& folder, const NSFolderBatchVisitor& visit) override {
        if (folder.path() != media_) {
            return FaultInjectingFileManager::contentsOfFolderInBatches(folder, visit);
        }
        auto firstBatch = FaultInjectingFileManager::contentsOfFolderInBatches(
            folder, [&visit](std::span<const EntryName> names) {
                (void)visit(names);
                return false;
            });
        if (!firstBatch) {
            return firstBatch;
        }
        return std::unexpected(NSError::posix(EIO, "list the folder", media_));
    }

  private:
    std::string media_;
};

TEST_F(CacheOperationsTest, AListingThatFailsPartWayWritesNoneOfItsAttributeFailures) {
    auto [first, second] = twoAccountsInListingOrder();
    for (const std::string& account : {first, second}) {
        data.addMedia(account, "telegram-cloud-document-1", 10);
        data.addMedia(account, "telegram-cloud-document-2", 20);
    }
    auto files = std::make_shared<ListingFailsPartWay>(data.mediaFolder(first));
    for (const std::string& account : {first, second}) {
        files->fail(Call::Attributes, data.mediaFolder(account) + "/telegram-cloud-document-1",
                    EIO);
    }
    ScopedDefaultFileManager inForce(files);
    // The first account's listing fails after its one batch: its failure line goes, the
    // second account is measured, and its failure line is written once its listing has ended.
    EXPECT_EQ(operations.reportCacheSize(), CacheSizeReport::measured(20));
    const std::string failed = data.mediaFolder(second) + "/telegram-cloud-document-1";
    EXPECT_EQ(
        messages(),
        (Lines{"Failed to read media folder: " +
                   NSError::posix(EIO, "list the folder", data.mediaFolder(first))
                       .localizedDescription(),
               "Failed to get file attributes: " +
                   NSError::posix(EIO, "read the attributes of", failed).localizedDescription()}));
}

// The manual purge

TEST_F(CacheOperationsTest, TheManualPurgeRemovesEveryPurgeableFileOfEveryAccount) {
    auto [first, second] = twoAccountsInListingOrder();
    // Far below the cache limit: the manual purge ignores it.
    for (const char* name : {"telegram-cloud-document", "telegram-cloud-document-size-4-1-m",
                             "telegram-cloud-photo-size-1-2-y"}) {
        data.addMedia(first, name, 10);
    }
    // A folder whose name matches is removed with its content and gets one line, the same as a
    // file.
    filetree::makeFile(data.mediaFolder(first) + "/telegram-cloud-document-folder/inner", 10);
    data.addMedia(second, "telegram-cloud-document-2-9", 10);
    // Each name misses a prefix narrowly: a capital letter, one letter short, the prefix not at
    // the start, and a photo name without "-size". The map doubles as the expected snapshot, where
    // "file 10" describes a file of 10 bytes, the size written below.
    const std::map<std::string, std::string> keptNames = {{"Telegram-cloud-document-1", "file 10"},
                                                          {"telegram-cloud-documen", "file 10"},
                                                          {"x-telegram-cloud-document", "file 10"},
                                                          {"telegram-cloud-photo-1", "file 10"}};
    for (const auto& [name, kind] : keptNames) {
        data.addMedia(second, name, 10);
    }

    // Worked out before the purge, while the names can still be listed: accounts in listing order,
    // and within each account its entries in listing order.
    Lines expected;
    for (const std::string& account : {first, second}) {
        for (const std::string& name : listed(data.mediaFolder(account))) {
            if (!keptNames.contains(name)) {
                expected.push_back("Deleted: " + data.mediaFolder(account) + "/" + name);
            }
        }
    }
    operations.clearCache();
    EXPECT_EQ(messages(), expected);
    EXPECT_TRUE(filetree::snapshot(data.mediaFolder(first)).empty());
    EXPECT_EQ(filetree::snapshot(data.mediaFolder(second)), keptNames);
}

TEST_F(CacheOperationsTest, TheManualPurgeGoesOnPastAFailedRemoval) {
    auto [first, second] = twoAccountsInListingOrder();
    for (const char* name : {"telegram-cloud-document-2-1", "telegram-cloud-document-2-2",
                             "telegram-cloud-document-2-3"}) {
        data.addMedia(first, name, 10);
    }
    const std::string next = data.addMedia(second, "telegram-cloud-photo-size-1-1-y", 10);
    const std::vector<std::string> names = listed(data.mediaFolder(first));
    // The middle entry fails, so the log shows that removals went on both before and after it, and
    // then in the next account.
    const std::string failing = data.mediaFolder(first) + "/" + names[1];
    ScopedFaultInjection faults;
    // Another walk removes it first, so this removal fails for real.
    faults.manager().before(Call::Removal, failing, [failing] { std::remove(failing.c_str()); });

    operations.clearCache();
    EXPECT_EQ(messages(),
              (Lines{"Deleted: " + data.mediaFolder(first) + "/" + names[0],
                     "Failed to delete " + failing + ": " + removalFailure(failing),
                     "Deleted: " + data.mediaFolder(first) + "/" + names[2], "Deleted: " + next}));
    // The folder ends up empty although one removal failed, because the hook had already taken
    // that file away.
    EXPECT_TRUE(filetree::snapshot(data.mediaFolder(first)).empty());
    EXPECT_FALSE(filetree::exists(next));
}

TEST_F(CacheOperationsTest, ALongPurgeListIsRemovedAndLoggedInListingOrder) {
    // Long enough that later removals go on while its lines are handed over.
    data.addAccount("account-1");
    for (int i = 0; i < 5'000; ++i) {
        data.addMedia("account-1", "telegram-cloud-photo-size-1-" + std::to_string(i) + "-y");
        data.addMedia("account-1", "kept-" + std::to_string(i));
    }
    const std::string media = data.mediaFolder("account-1");
    std::vector<std::string> purgeable;
    for (const std::string& name : listed(media)) {
        if (!name.starts_with("kept-")) {
            purgeable.push_back(media + "/" + name);
        }
    }
    ScopedFaultInjection faults;
    const std::string failing = purgeable[2'500];
    faults.manager().fail(Call::Removal, failing, EBUSY);
    operations.clearCache();

    Lines expected;
    for (const std::string& entry : purgeable) {
        expected.push_back(entry == failing
                               ? "Failed to delete " + entry + ": " +
                                     NSError::posix(EBUSY, "remove", entry).localizedDescription()
                               : "Deleted: " + entry);
    }
    EXPECT_EQ(messages(), expected);
    std::vector<std::string> removals;
    for (const auto& [call, path] : faults.manager().calls()) {
        if (call == Call::Removal) {
            removals.push_back(path);
        }
    }
    // Several removers share the list, so the removals come in no set order: each once.
    std::sort(removals.begin(), removals.end());
    std::sort(purgeable.begin(), purgeable.end());
    EXPECT_EQ(removals, purgeable);
    EXPECT_EQ(filetree::snapshot(media).size(), 5'001u);
}

TEST_F(CacheOperationsTest, AFileNameThatIsNotUTF8KeepsTheLogReadable) {
    const std::string name = "telegram-cloud-document-2-\xff\xfe";
    const std::string removed = data.addMedia("account-1", name, 10);
    operations.clearCache();
    EXPECT_FALSE(filetree::exists(removed));
    EXPECT_EQ(messages(), Lines{"Deleted: " + data.mediaFolder("account-1") +
                                "/telegram-cloud-document-2-\uFFFD\uFFFD"});
    EXPECT_TRUE(isWellFormedUTF8(filetree::readText(documentsLog()))) << "the log is not UTF-8";
}

// Size strings

struct SizeCase {
    std::string name;
    int64_t bytes;
    std::string shown;
};

// The formatter touches no files, so these cases need no sandbox.
class FormatSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTest, ShowsTheExactByteCountInMBOrGB) {
    EXPECT_EQ(CacheOperations().formatSize(GetParam().bytes), GetParam().shown);
}

// Units are decimal: 104857600 / 1,000,000 = 104.8576 gives "104.9 MB", and 1073741824 /
// 1,000,000,000 gives "1.07 GB". MB values have at most one decimal, GB values at most two, and
// trailing zeros are dropped, as in "734 MB". The unit is chosen before rounding, so 999,999,999
// stays in MB and becomes "1,000 MB". GB is the largest unit, and zero has a text of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatSizeTest,
                         ::testing::Values(SizeCase{"Zero", 0, "Zero KB"},
                                           SizeCase{"Menu100MiB", 104857600, "104.9 MB"},
                                           SizeCase{"Menu200MiB", 209715200, "209.7 MB"},
                                           SizeCase{"Menu300MiB", 314572800, "314.6 MB"},
                                           SizeCase{"Menu400MiB", 419430400, "419.4 MB"},
                                           SizeCase{"Menu500MiB", 524288000, "524.3 MB"},
                                           SizeCase{"Menu600MiB", 629145600, "629.1 MB"},
                                           SizeCase{"Menu700MiB", 734003200, "734 MB"},
                                           SizeCase{"Menu800MiB", 838860800, "838.9 MB"},
                                           SizeCase{"Menu900MiB", 943718400, "943.7 MB"},
                                           SizeCase{"Menu1GiB", 1073741824, "1.07 GB"},
                                           SizeCase{"BelowAMegabyte", 4'500, "0 MB"},
                                           SizeCase{"JustUnderAGigabyte", 999'999'999, "1,000 MB"},
                                           SizeCase{"Terabytes", 2'500'000'000'000, "2,500 GB"},
                                           SizeCase{"Negative", -104857600, "-104.9 MB"}),
                         CaseName());

}  // namespace

}  // namespace kelvane
