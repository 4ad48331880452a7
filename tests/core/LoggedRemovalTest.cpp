// The manual purge's removals and their lines, handed to the log on a worker while later
// removals go on or, when no worker can be had, on the removing thread: either way the same
// removals, one at a time in list order, and the same lines in the same order.

#include "core/LoggedRemoval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PurgeList.h"
#include "log/DiagnosticLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/RefusingQueue.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;

namespace {

struct LoggersCase {
    const char* name;
    dispatch_queue_t (*loggers)();
};

}  // namespace

class LoggedRemovalTest : public LogSandboxTest, public ::testing::WithParamInterface<LoggersCase> {
  protected:
    LoggedRemovalTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
    }

    TelegramData data;
};

TEST_P(LoggedRemovalTest, EveryNameIsRemovedAndLoggedInListOrder) {
    const std::string media = data.addAccount("account-1");
    for (int i = 0; i < 4'000; ++i) {
        data.addMedia("account-1", "telegram-cloud-document-" + std::to_string(i));
    }
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    ScopedFaultInjection files;
    auto folder = files.manager().openFolderAtPath(media);
    ASSERT_TRUE(folder);
    PurgeList names;
    std::vector<std::string> expected;
    std::vector<std::string> order;
    const std::vector<std::string> listed = files.manager().contentsOfFolder(*folder).value();
    for (const std::string& name : listed) {
        ASSERT_TRUE(names.addIfPurgeable(name));
        order.push_back(media + "/" + name);
        expected.push_back("Deleted: " + media + "/" + name);
    }
    const std::string failing = order[3'333];
    files.manager().fail(Call::Removal, failing, EBUSY);
    expected[3'333] = "Failed to delete " + failing + ": " +
                      NSError::posix(EBUSY, "remove", failing).localizedDescription();

    removeAndLogEach(files.manager(), *folder, names, GetParam().loggers());

    EXPECT_EQ(loggedMessages(documentsLog()), expected);
    std::vector<std::string> removals;
    for (const auto& [call, path] : files.manager().calls()) {
        if (call == Call::Removal) {
            removals.push_back(path);
        }
    }
    EXPECT_EQ(removals, order);
    EXPECT_EQ(files.manager().contentsOfFolder(*folder)->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Loggers, LoggedRemovalTest,
    ::testing::Values(
        LoggersCase{"DefaultQueue",
                    [] { return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0); }},
        LoggersCase{"QueueThatCannotStartAThread",
                    [] { return dispatch_queue_t(std::make_shared<RefusingQueue>()); }},
        LoggersCase{"NoQueue", [] { return dispatch_queue_t(); }}),
    CaseName());

}  // namespace kelvane
