// Injects one failure at every file-system call that a walk makes, one run per call and kind of
// failure, each on a fresh copy of the same real tree, and checks the tree afterwards: a failure
// may keep entries, never take one that is not purgeable, and never affects any folder or entry
// but its own.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "core/MediaWalk.h"
#include "log/DiagnosticLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/FreshCachedBasePath.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using Call = FaultInjectingFileManager::Call;
using Tree = std::map<std::string, std::string>;

namespace {

const char* nameOf(Call call) {
    switch (call) {
        case Call::Exists:
            return "existence test";
        case Call::Open:
            return "opening";
        case Call::Listing:
            return "listing";
        case Call::Attributes:
            return "attribute query";
        case Call::Removal:
            return "removal";
        default:
            return "other call";
    }
}

// One injected failure: the call on the path reports an error, or the item vanishes just before
// the call (as when another walk removed it).
struct Fault {
    Call call;
    std::string path;
    int errorNumber;  // 0: the item vanishes instead

    std::string describe() const {
        return std::string(nameOf(call)) + " of " + path + ": " +
               (errorNumber != 0 ? std::strerror(errorNumber) : "vanishes");
    }
};

constexpr int kFaultKinds[] = {EIO, ENOENT, EACCES, 0};

struct Walk {
    void (*run)();
    // Removes an account's files only when its measured total reaches the limit.
    bool judgesTheLimit;
    // Keeps the base path that an earlier run of the process found.
    bool remembersBasePath;
    // Writes a "Deleted" or "Failed to delete" line for each entry it tries to remove.
    bool logsRemovals;
};
constexpr uint64_t kSizes[] = {10, 20, 30, 40};

}  // namespace

class FaultSweepTest : public LogSandboxTest {
  protected:
    FaultSweepTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
    }

    // Two accounts of three purgeable files and one kept file each: 100 bytes per account.
    void buildTree() {
        std::filesystem::remove_all(data.basePath());
        for (const char* account : kAccounts) {
            for (int i = 0; i < 3; ++i) {
                data.addMedia(account, "telegram-cloud-document-" + std::to_string(i), kSizes[i]);
            }
            data.addMedia(account, "kept", kSizes[3]);
        }
    }

    // Every call the walk makes on the file manager when nothing fails.
    std::vector<std::pair<Call, std::string>> callsOf(void (*walk)()) {
        buildTree();
        ScopedFaultInjection recorder;
        walk();
        return recorder.manager().calls();
    }

    // The account folder that `path` lies in, or "" for the base path and above.
    std::string accountOf(const std::string& path) const {
        for (const char* account : kAccounts) {
            std::string folder = data.accountFolder(account);
            if (path == folder || path.starts_with(folder + "/")) {
                return account;
            }
        }
        return "";
    }

    // The tree expected once the walk has run with `fault`.
    Tree expectedAfter(const Tree& before, const Fault& fault, const Walk& walk) const {
        const std::string failedAccount = accountOf(fault.path);
        std::set<std::string> gone;
        // A walk that remembers the base path found before goes on when discovery fails now.
        const bool discoveryFailed = fault.call == Call::Exists && fault.path == data.basePath();
        const bool walkEnds = failedAccount.empty() && fault.call != Call::Removal &&
                              !(discoveryFailed && walk.remembersBasePath);
        for (const char* account : kAccounts) {
            bool accountSkipped =
                walkEnds || (account == failedAccount &&
                             (fault.call == Call::Exists || fault.call == Call::Open ||
                              fault.call == Call::Listing ||
                              (walk.judgesTheLimit && fault.call == Call::Attributes)));
            if (accountSkipped) {
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                std::string entry =
                    data.mediaFolder(account) + "/telegram-cloud-document-" + std::to_string(i);
                if (!(fault.call == Call::Removal && fault.path == entry)) {
                    gone.insert(relative(entry));
                }
            }
        }
        // An item that vanishes takes everything in it along.
        const std::string vanished = fault.errorNumber == 0 ? relative(fault.path) : "";
        auto isGone = [&](const std::string& item) {
            return gone.contains(item) ||
                   (!vanished.empty() && (item == vanished || item.starts_with(vanished + "/")));
        };
        Tree expected;
        for (const auto& [item, kind] : before) {
            if (!isGone(item)) {
                expected.emplace(item, kind);
            }
        }
        return expected;
    }

    // Runs the walk once for each call it makes and each kind of fault; gives the runs made.
    int sweep(const Walk& walk) {
        int runs = 0;
        const auto calls = callsOf(walk.run);
        if (walk.logsRemovals) {
            messagesSeen_ = loggedMessages(documentsLog()).size();  // the recording run's lines
        }
        for (const auto& [call, path] : calls) {
            for (int errorNumber : kFaultKinds) {
                Fault fault{call, path, errorNumber};
                SCOPED_TRACE(fault.describe());
                buildTree();
                Tree before = documents();
                {
                    ScopedFaultInjection faults;
                    if (errorNumber != 0) {
                        faults.manager().fail(call, path, errorNumber);
                    } else {
                        faults.manager().before(call, path,
                                                [path] { std::filesystem::remove_all(path); });
                    }
                    walk.run();
                }
                Tree after = documents();
                EXPECT_EQ(after, expectedAfter(before, fault, walk));
                if (walk.logsRemovals) {
                    expectRemovalLines(fault, before, after);
                }
                ++runs;
            }
        }
        return runs;
    }

    // The Documents folder without the log file.
    Tree documents() const {
        Tree tree = filetree::snapshot(inHome("Documents"));
        tree.erase("zemryLogs.txt");
        return tree;
    }

    // The lines logged since the last call: one "Deleted" line for each purgeable file that is
    // gone (unless it vanished under the walk), and a "Failed to delete" line for the removal
    // that failed.
    void expectRemovalLines(const Fault& fault, const Tree& before, const Tree& after) {
        std::vector<std::string> messages = loggedMessages(documentsLog());
        std::vector<std::string> fresh(messages.begin() + static_cast<long>(messagesSeen_),
                                       messages.end());
        messagesSeen_ = messages.size();
        std::set<std::string> deleted;
        int failedRemovals = 0;
        for (const std::string& message : fresh) {
            if (message.starts_with("Deleted: ")) {
                EXPECT_TRUE(deleted.insert(relative(message.substr(9))).second) << message;
            } else if (message.starts_with("Failed to delete ")) {
                EXPECT_TRUE(message.starts_with("Failed to delete " + fault.path + ": "))
                    << message;
                ++failedRemovals;
            }
        }
        std::set<std::string> removed;
        for (const auto& [item, kind] : before) {
            const std::string name = item.substr(item.rfind('/') + 1);
            const bool vanished =
                fault.errorNumber == 0 &&
                (item == relative(fault.path) || item.starts_with(relative(fault.path) + "/"));
            if (!after.contains(item) && isPurgeable(name) && !vanished) {
                removed.insert(item);
            }
        }
        EXPECT_EQ(deleted, removed);
        EXPECT_EQ(failedRemovals, fault.call == Call::Removal ? 1 : 0);
    }

    // A path as the snapshots of the Documents folder name it.
    std::string relative(const std::string& path) const {
        return path.substr(inHome("Documents").size() + 1);
    }

    static constexpr const char* kAccounts[] = {"account-1", "account-2"};
    TelegramData data;
    FreshCachedBasePath basePathRecord;
    std::size_t messagesSeen_ = 0;
};

TEST_F(FaultSweepTest, AutomaticPurgeLosesOnlyWhatEachFailureConcerns) {
    // Each account's 100 bytes reach the limit exactly: one entry not counted keeps the account.
    NSUserDefaults::standardUserDefaults()->setInteger(100, "maxCacheLimit");
    int runs = sweep({[] { autoClearCache(); }, true, true, false});
    EXPECT_GT(runs, 0);
    std::printf("faults tried on the automatic purge: %d\n", runs);
}

TEST_F(FaultSweepTest, ManualPurgeLosesOnlyWhatEachFailureConcernsAndLogsEachRemoval) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    int runs = sweep({[] { CacheOperations().clearCache(); }, false, false, true});
    EXPECT_GT(runs, 0);
    std::printf("faults tried on the manual purge: %d\n", runs);
}

}  // namespace kelvane
