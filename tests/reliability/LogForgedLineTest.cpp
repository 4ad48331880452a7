// Purgeable files whose names hold line breaks and text shaped like a log line: the manual purge
// writes one line per removal, and the names' line breaks stand escaped in it, so that no name
// can add a line of its own to the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CacheOperations.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

namespace {

class LogForgedLineTest : public LogSandboxTest {
  protected:
    LogForgedLineTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
    }

    TelegramData data;
};

TEST_F(LogForgedLineTest, ANameHoldingALogLineIsOneEscapedLineOfTheLog) {
    const std::string forged = "2024-05-01 10:00:00 - Deleted: telegram-cloud-document-9";
    const std::vector<std::string> names = {
        "telegram-cloud-document-1\n" + forged,
        "telegram-cloud-photo-size-2\r" + forged + "\r\n",
        "telegram-cloud-document-3\u2028" + forged + "\\n",
    };
    for (const std::string& name : names) {
        data.addMedia("account-1", name, 10);
    }
    const std::string media = data.mediaFolder("account-1");

    CacheOperations().clearCache();

    std::vector<std::string> logged = loggedMessages(documentsLog());
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged,
              (std::vector<std::string>{
                  "Deleted: " + media + "/telegram-cloud-document-1\\n" + forged,
                  "Deleted: " + media + "/telegram-cloud-document-3\\u2028" + forged + "\\\\n",
                  "Deleted: " + media + "/telegram-cloud-photo-size-2\\r" + forged + "\\r\\n",
              }))
        << filetree::readText(documentsLog());
    for (const std::string& name : names) {
        EXPECT_FALSE(filetree::exists(media + "/" + name));
    }
}

}  // namespace

}  // namespace kelvane
