// A log that makes no progress: its queue is held up while the manual purge of 10,000 files
// runs, as on a log file that hangs or a log queue that no thread serves. The purge must not
// wait for it beyond about a second after its last removal, so the overlay goes; every removal's
// line is kept and written, in order, once the log moves again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/CacheOperations.h"
#include "core/LogPacing.h"
#include "log/DiagnosticLog.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/HeldLogQueue.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr int kFiles = 10'000;

// A second for the stuck log, and room for a loaded machine (or a sanitizer) to remove the files.
constexpr auto kPurgeBound = LogPacing::kStuckAfter + 9s;

}  // namespace

class StuckLogTest : public LogSandboxTest {
  protected:
    StuckLogTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
    }

    TelegramData data;
};

TEST_F(StuckLogTest, TheManualPurgeReturnsAndEveryLineIsWrittenOnceTheLogMoves) {
    data.addAccount("account-1");
    data.addAccount("account-2");
    for (int i = 0; i < kFiles / 2; ++i) {
        data.addMedia("account-1", "telegram-cloud-document-" + std::to_string(i));
        data.addMedia("account-2", "telegram-cloud-photo-size-" + std::to_string(i));
    }
    // The accounts in the order the base path lists them, each one's files in its own order.
    const std::vector<std::string> accounts =
        NSFileManager::defaultManager()->contentsOfDirectoryAtPath(data.basePath()).value();
    std::vector<std::string> expected;
    for (const std::string& account : accounts) {
        const std::string media = data.mediaFolder(account);
        const std::vector<std::string> listed =
            NSFileManager::defaultManager()->contentsOfDirectoryAtPath(media).value();
        for (const std::string& name : listed) {
            expected.push_back("Deleted: " + media + "/" + name);
        }
    }
    ASSERT_EQ(logFilePath(), documentsLog());
    HeldLogQueue held;

    const auto start = std::chrono::steady_clock::now();
    CacheOperations().clearCache();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took, kPurgeBound);
    EXPECT_TRUE(filetree::snapshot(data.mediaFolder("account-1")).empty());
    EXPECT_TRUE(filetree::snapshot(data.mediaFolder("account-2")).empty());
    EXPECT_EQ(filetree::readText(documentsLog()), "") << "the log wrote while it was held up";
    held.release();
    EXPECT_EQ(loggedMessages(documentsLog()), expected);
}

}  // namespace kelvane
