// The manual purge's removals and their lines: removed by workers of the removers' queue while
// the calling thread logs, or, when no worker can be had, on the calling thread alone; either way
// every name removed once, and the same lines in list order. A log that is held up makes the
// logging wait for it only about a second, and every line is written once the log moves again.

#include "core/LoggedRemoval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/PurgeList.h"
#include "log/DiagnosticLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/HeldLogQueue.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/RefusingQueue.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;
using namespace std::chrono_literals;

namespace {

struct RemoversCase {
    const char* name;
    dispatch_queue_t (*removers)();
    // Names in the list: a short list is removed and logged one by one on the calling thread.
    int names;
};

dispatch_queue_t defaultQueue() {
    return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
}

}  // namespace

class LoggedRemovalTest : public LogSandboxTest {
  protected:
    LoggedRemovalTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
        media = data.addAccount("account-1");
    }

    // Adds `count` purgeable files; gives their paths in the order the folder lists them, and
    // keeps their names in `names` in that order.
    std::vector<std::string> addPurgeable(NSFileManager& files, const FolderHandle& folder,
                                          int count) {
        for (int i = 0; i < count; ++i) {
            data.addMedia("account-1", "telegram-cloud-document-" + std::to_string(i));
        }
        const std::vector<std::string> listed = files.contentsOfFolder(folder).value();
        std::vector<std::string> paths;
        for (const std::string& name : listed) {
            EXPECT_TRUE(names.addIfPurgeable(name));
            paths.push_back(media + "/" + name);
        }
        return paths;
    }

    std::vector<std::string> removalsMade(const FaultInjectingFileManager& files) const {
        std::vector<std::string> removals;
        for (const auto& [call, path] : files.calls()) {
            if (call == Call::Removal) {
                removals.push_back(path);
            }
        }
        return removals;
    }

    TelegramData data;
    std::string media;
    PurgeList names;
};

class LoggedRemovalRemoversTest : public LoggedRemovalTest,
                                  public ::testing::WithParamInterface<RemoversCase> {};

TEST_P(LoggedRemovalRemoversTest, EveryNameIsRemovedOnceAndLoggedInListOrder) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    ScopedFaultInjection files;
    auto folder = files.manager().openFolderAtPath(media);
    ASSERT_TRUE(folder);
    const std::vector<std::string> order = addPurgeable(files.manager(), *folder, GetParam().names);
    std::vector<std::string> expected;
    for (const std::string& path : order) {
        expected.push_back("Deleted: " + path);
    }
    // One failure in the first chunk, one far into the list: each line carries its own error.
    const std::vector<std::pair<std::size_t, int>> failures = {{7, EBUSY},
                                                               {order.size() * 5 / 6, EACCES}};
    for (const auto& [index, error] : failures) {
        files.manager().fail(Call::Removal, order[index], error);
        expected[index] = "Failed to delete " + order[index] + ": " +
                          NSError::posix(error, "remove", order[index]).localizedDescription();
    }

    LogPacing pacing;
    removeAndLogEach(files.manager(), *folder, names, GetParam().removers(), pacing);

    EXPECT_EQ(loggedMessages(documentsLog()), expected);
    std::vector<std::string> removals = removalsMade(files.manager());
    std::sort(removals.begin(), removals.end());
    std::vector<std::string> sortedOrder = order;
    std::sort(sortedOrder.begin(), sortedOrder.end());
    EXPECT_EQ(removals, sortedOrder);
    EXPECT_EQ(files.manager().contentsOfFolder(*folder)->size(), failures.size());
    EXPECT_FALSE(pacing.gaveUp());
}

INSTANTIATE_TEST_SUITE_P(
    Removers, LoggedRemovalRemoversTest,
    ::testing::Values(
        RemoversCase{"DefaultQueue", defaultQueue, 5'000},
        RemoversCase{"QueueThatCannotStartAThread",
                     [] { return dispatch_queue_t(std::make_shared<RefusingQueue>()); }, 5'000},
        RemoversCase{"NoQueue", [] { return dispatch_queue_t(); }, 5'000},
        RemoversCase{"ShortList", defaultQueue, 300}),
    CaseName());

TEST_F(LoggedRemovalTest, AHeldUpLogHoldsTheRemovalsUpForAboutASecondAndLosesNoLine) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    ScopedFaultInjection files;
    auto folder = files.manager().openFolderAtPath(media);
    ASSERT_TRUE(folder);
    const std::vector<std::string> order = addPurgeable(files.manager(), *folder, 10'000);
    HeldLogQueue held;

    LogPacing pacing;
    const auto start = std::chrono::steady_clock::now();
    removeAndLogEach(files.manager(), *folder, names, defaultQueue(), pacing);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE(pacing.gaveUp());
    EXPECT_GE(waited, LogPacing::kStuckAfter);
    EXPECT_LT(waited, LogPacing::kStuckAfter + 3s);
    EXPECT_EQ(files.manager().contentsOfFolder(*folder)->size(), 0u);
    held.release();
    std::vector<std::string> expected;
    for (const std::string& path : order) {
        expected.push_back("Deleted: " + path);
    }
    EXPECT_EQ(loggedMessages(documentsLog()), expected);
}

}  // namespace kelvane
