// A purgeable folder holding an entry that cannot be removed, among 3,000 purgeable files of an
// account over the limit: an immutable file near the top or twenty folders down, a full folder
// that is immutable, or, for a host that is not root, a full folder of another owner. The
// folder's removal fails once, with the inner entry's error; both purges go on with the next
// entry and end. The automatic purge runs in a plain host process that loads the tweak and must
// be idle afterwards; the manual purge runs here, bounded, and logs one "Failed to delete" line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "appdata/DataFolderLayout.h"
#include "core/CacheOperations.h"
#include "log/DiagnosticLog.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/reliability/ImmutableFlag.h"
#include "tests/support/ActingUser.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TelegramData.h"
#include "tests/support/UnlistedUser.h"

using namespace std::chrono_literals;
using Tree = std::map<std::string, std::string>;

namespace kelvane {

namespace {

constexpr int kPurgeableFiles = 3000;
constexpr const char* kStuckFolder = "telegram-cloud-document-x";

// What keeps the entry from being removed.
enum class Lock { Immutable, AnotherOwner };

struct UnremovableCase {
    const char* name;
    // The locked entry, relative to the purgeable folder: a file, or a folder holding "file".
    const char* locked;
    bool lockedIsFolder;
    Lock lock;
    // The entry whose removal fails, relative to the purgeable folder, and why.
    const char* failing;
    const char* reason;
};

const UnremovableCase kCases[] = {
    {"ImmutableFile", "inner", false, Lock::Immutable, "inner", "Operation not permitted"},
    {"ImmutableFileTwentyFoldersDown", "d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/inner", false,
     Lock::Immutable, "d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/inner", "Operation not permitted"},
    {"ImmutableFullFolder", "sub", true, Lock::Immutable, "sub/file", "Operation not permitted"},
    {"FullFolderOfAnotherOwner", "sub", true, Lock::AnotherOwner, "sub/file", "Permission denied"},
};

void PrintTo(const UnremovableCase& tested, std::ostream* out) {
    *out << tested.name;
}

class UnremovableEntryTest : public LogSandboxTest,
                             public ::testing::WithParamInterface<UnremovableCase> {
  protected:
    UnremovableEntryTest() : data(inHome("Documents/telegram-data")) {
        // Over the default limit, so that the automatic purge clears the account.
        data.addMedia("account-1", "kept", 150'000'000);
        for (int i = 0; i < kPurgeableFiles; ++i) {
            data.addMedia("account-1",
                          (i % 2 == 0 ? "telegram-cloud-document-" : "telegram-cloud-photo-size-") +
                              std::to_string(i),
                          10);
        }
        filetree::makeFile(inHome("sentinel/telegram-cloud-document-outside"), 10);
    }

    std::string media() const { return data.mediaFolder("account-1"); }
    std::string stuck() const { return media() + "/" + kStuckFolder; }

    // Builds the purgeable folder with its locked entry; gives false, with a reason, when this
    // process cannot lock it. A host of another user gets the tree as its own but the locked
    // folder, which stays root's.
    bool buildStuckFolder(std::optional<uid_t>& hostUser, std::string& refusal) {
        const UnremovableCase& tested = GetParam();
        const std::string locked = stuck() + "/" + tested.locked;
        filetree::makeFile(stuck() + "/before", 1);
        filetree::makeFile(tested.lockedIsFolder ? locked + "/file" : locked, 1);
        if (::geteuid() != 0) {
            refusal = "only root can lock an entry for this fixture";
            return false;
        }
        if (tested.lock == Lock::Immutable) {
            immutable_ = std::make_unique<ScopedImmutableFlag>(locked);
            refusal = immutable_->refusal();
            return immutable_->set();
        }
        hostUser = unlistedUserId();
        if (!hostUser) {
            refusal = "no user id without an entry is free";
            return false;
        }
        // The host's log file is prepared while it is root's, then handed over with the rest.
        EXPECT_EQ(logFilePath(), documentsLog());
        handTreeTo(home(), *hostUser);
        handTreeTo(locked, 0);
        return true;
    }

    // Of everything in the home folder, only the purgeable media files are gone: the stuck
    // folder stays with its locked entry, whatever else of it went.
    void expectOnlyThePurgeableFilesGone(const Tree& before) {
        const Tree after = filetree::snapshot(home());
        const std::string mediaPrefix = "Documents/telegram-data/account-1/postbox/media/";
        const std::string stuckPrefix = mediaPrefix + kStuckFolder;
        const std::string locked = stuckPrefix + "/" + GetParam().locked;
        int left = 0;
        for (const auto& [item, kind] : before) {
            if (item == kLogFile || item.starts_with(stuckPrefix + "/")) {
                continue;
            }
            const bool purgeable = item.starts_with(mediaPrefix) && item != stuckPrefix &&
                                   isPurgeable(item.substr(mediaPrefix.size()));
            if (purgeable && after.contains(item)) {
                ++left;
            }
            if (!purgeable) {
                EXPECT_EQ(after.contains(item) ? after.at(item) : "gone", kind) << item;
            }
        }
        EXPECT_EQ(left, 0) << "purgeable files left behind";
        EXPECT_TRUE(after.contains(stuckPrefix));
        EXPECT_TRUE(after.contains(locked));
    }

    static constexpr const char* kLogFile = "Documents/zemryLogs.txt";
    TelegramData data;
    // Set while the case's entry is immutable.
    std::unique_ptr<ScopedImmutableFlag> immutable_;
};

TEST_P(UnremovableEntryTest, TheAutomaticPurgeGoesOnAndEndsAndTheHostIsIdleAfterIt) {
    std::optional<uid_t> hostUser;
    std::string refusal;
    if (!buildStuckFolder(hostUser, refusal)) {
        GTEST_SKIP() << refusal;
    }
    const Tree before = filetree::snapshot(home());
    std::vector<std::string> command{KELVANE_TWEAK_HOST};
    if (hostUser) {
        command.push_back("user:" + std::to_string(*hostUser));
    }
    // The purge is due 2 seconds after loading and takes a fraction of one.
    for (const char* step : {KELVANE_TWEAK_PATH, "sleep:4", "idle:2"}) {
        command.push_back(step);
    }

    SubprocessResult run = runSubprocess(command, {"HOME=" + home()}, 30s);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    expectOnlyThePurgeableFilesGone(before);
    EXPECT_TRUE(!filetree::exists(documentsLog()) || filetree::readText(documentsLog()).empty())
        << "the automatic purge wrote to the log";
}

TEST_P(UnremovableEntryTest, TheManualPurgeLogsOneFailureForTheFolderAndGoesOn) {
    std::optional<uid_t> hostUser;
    std::string refusal;
    if (!buildStuckFolder(hostUser, refusal)) {
        GTEST_SKIP() << refusal;
    }
    const Tree before = filetree::snapshot(home());
    std::optional<ScopedActingUser> host;
    if (hostUser) {
        host.emplace(*hostUser);
        ASSERT_TRUE(host->acting());
    }
    runBounded(
        "the manual purge", 60s, [] { CacheOperations().clearCache(); },
        [this] { immutable_.reset(); });
    drainLog();
    host.reset();

    expectOnlyThePurgeableFilesGone(before);
    int deleted = 0;
    std::vector<std::string> failures;
    for (const std::string& message : loggedMessages(documentsLog())) {
        if (message.starts_with("Deleted: ")) {
            ++deleted;
        } else {
            failures.push_back(message);
        }
    }
    EXPECT_EQ(deleted, kPurgeableFiles);
    ASSERT_EQ(failures.size(), 1u);
    const std::string failing = stuck() + "/" + GetParam().failing;
    EXPECT_EQ(failures[0], "Failed to delete " + stuck() + ": Could not remove \u201C" + failing +
                               "\u201D: " + GetParam().reason + ".");
}

INSTANTIATE_TEST_SUITE_P(Locks, UnremovableEntryTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace

}  // namespace kelvane
