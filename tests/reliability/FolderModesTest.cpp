// The size report and the manual purge, run by a host that is not root, over a data folder one of
// whose folders may be read but not searched (0444), searched but not read (0111), or neither
// (0000). Each walk writes the lines, and gives the size, that a walk by path writes and gives:
// a folder is listed when it may be read, and what lies below it is reached when it may be
// searched. Tests run as root, which the modes do not stop, so the walks act as a user the
// database does not know.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/CacheOperations.h"
#include "log/DiagnosticLog.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/ActingUser.h"
#include "tests/support/CacheSizeReportPrinter.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

namespace {

// The folder whose mode changes; the same folder of each account for all but the base path.
enum class Place { Base, Account, Postbox, Media };

struct ModeCase {
    const char* name;
    Place place;
    mode_t mode;
    // What each account writes, in the base path's listing order; "{account}" and "{media}"
    // stand for the account folder and its media folder. The size report measures the first
    // account it can list and writes nothing about the others.
    std::vector<std::string> reportLines;
    bool reportMeasures;   // the size report ends at the first account
    CacheSizeReport size;  // a measured one holds the size of the media folder's one file
    std::vector<std::string> purgeLines;
};

const std::string kSkipPostbox = "Skipping: {account}/postbox (Not Found)";
const std::string kSkipMedia = "Skipping: {account}/postbox/media (Not Found)";
const std::string kUnlistedMedia =
    "Failed to read media folder: Could not list the folder \u201C{media}\u201D: Permission "
    "denied.";
const std::string kDeleted = "Deleted: {media}/telegram-cloud-document-1";

const ModeCase kCases[] = {
    {"BasePathReadOnly",
     Place::Base,
     0444,
     {kSkipPostbox},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kSkipPostbox}},
    {"BasePathSearchOnly", Place::Base, 0111, {}, false, CacheSizeReport::baseUnreadable(), {}},
    {"AccountReadOnly",
     Place::Account,
     0444,
     {kSkipPostbox},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kSkipPostbox}},
    {"AccountSearchOnly",
     Place::Account,
     0111,
     {},
     true,
     CacheSizeReport::measured(10),
     {kDeleted}},
    {"AccountClosed",
     Place::Account,
     0000,
     {kSkipPostbox},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kSkipPostbox}},
    {"PostboxReadOnly",
     Place::Postbox,
     0444,
     {kSkipMedia},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kSkipMedia}},
    {"PostboxSearchOnly",
     Place::Postbox,
     0111,
     {},
     true,
     CacheSizeReport::measured(10),
     {kDeleted}},
    {"MediaReadOnly",
     Place::Media,
     0444,
     {"Failed to get file attributes: Could not read the attributes of "
      "\u201C{media}/telegram-cloud-document-1\u201D: Permission denied."},
     true,
     CacheSizeReport::measured(0),
     {"Failed to delete {media}/telegram-cloud-document-1: Could not remove "
      "\u201C{media}/telegram-cloud-document-1\u201D: Permission denied."}},
    {"MediaSearchOnly",
     Place::Media,
     0111,
     {kUnlistedMedia},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kUnlistedMedia}},
    {"MediaClosed",
     Place::Media,
     0000,
     {kUnlistedMedia},
     false,
     CacheSizeReport::noAccountMeasured(),
     {kUnlistedMedia}},
};

void PrintTo(const ModeCase& tested, std::ostream* out) {
    *out << tested.name;
}

std::string filledIn(std::string line, const std::string& account, const std::string& media) {
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"{account}", account}, {"{media}", media}}) {
        for (std::size_t at; (at = line.find(placeholder)) != std::string::npos;) {
            line.replace(at, placeholder.size(), value);
        }
    }
    return line;
}

class FolderModesTest : public LogSandboxTest, public ::testing::WithParamInterface<ModeCase> {
  protected:
    FolderModesTest() : data(inHome("Documents/telegram-data")) {
        for (const char* account : {"account-1", "account-2"}) {
            data.addMedia(account, "telegram-cloud-document-1", 10);
        }
    }

    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "only root can act as a user the database does not know";
        }
        user_ = unlistedUserId();
        ASSERT_TRUE(user_.has_value());
        // The log file is prepared while it is root's, then handed over with the rest.
        ASSERT_EQ(logFilePath(), documentsLog());
        handTreeTo(home(), *user_);
        accounts_ =
            NSFileManager::defaultManager()->contentsOfDirectoryAtPath(data.basePath()).value();
        for (const std::string& folder : changedFolders()) {
            ASSERT_EQ(::chmod(folder.c_str(), GetParam().mode), 0) << folder;
        }
    }

    std::vector<std::string> changedFolders() const {
        if (GetParam().place == Place::Base) {
            return {data.basePath()};
        }
        std::vector<std::string> folders;
        for (const std::string& account : accounts_) {
            const std::string folder = data.accountFolder(account);
            switch (GetParam().place) {
                case Place::Account:
                    folders.push_back(folder);
                    break;
                case Place::Postbox:
                    folders.push_back(folder + "/postbox");
                    break;
                default:
                    folders.push_back(folder + "/postbox/media");
                    break;
            }
        }
        return folders;
    }

    // The lines of each account in listing order, up to the first that the walk measures when
    // `measuring`.
    std::vector<std::string> expectedLines(const std::vector<std::string>& perAccount,
                                           bool measuring) const {
        std::vector<std::string> lines;
        if (GetParam().size == CacheSizeReport::baseUnreadable()) {
            lines.push_back("[ERROR] Failed to read base path: Could not list the folder \u201C" +
                            data.basePath() + "\u201D: Permission denied.");
            return lines;
        }
        for (const std::string& account : accounts_) {
            for (const std::string& line : perAccount) {
                lines.push_back(
                    filledIn(line, data.accountFolder(account), data.mediaFolder(account)));
            }
            if (measuring) {
                break;
            }
        }
        return lines;
    }

    // Runs the operation as the host's user.
    template <typename Operation>
    auto asHost(Operation operation) {
        ScopedActingUser host(*user_);
        EXPECT_TRUE(host.acting());
        auto result = operation();
        drainLog();
        return result;
    }

    TelegramData data;

  private:
    std::optional<uid_t> user_;
    std::vector<std::string> accounts_;
};

TEST_P(FolderModesTest, TheSizeReportWritesAndGivesWhatAWalkByPathDoes) {
    const CacheSizeReport report = asHost([] { return CacheOperations().reportCacheSize(); });
    const ModeCase& tested = GetParam();
    EXPECT_EQ(report, tested.size);
    EXPECT_EQ(loggedMessages(documentsLog()),
              expectedLines(tested.reportLines, tested.reportMeasures));
}

TEST_P(FolderModesTest, TheManualPurgeWritesAndRemovesWhatAWalkByPathDoes) {
    asHost([] {
        CacheOperations().clearCache();
        return 0;
    });
    EXPECT_EQ(loggedMessages(documentsLog()), expectedLines(GetParam().purgeLines, false));
    const bool removes = GetParam().purgeLines == std::vector<std::string>{kDeleted};
    for (const char* account : {"account-1", "account-2"}) {
        EXPECT_EQ(filetree::exists(data.mediaFolder(account) + "/telegram-cloud-document-1"),
                  !removes)
            << account;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderModesTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace

}  // namespace kelvane
