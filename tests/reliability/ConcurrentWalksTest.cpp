// The automatic purge, a manual purge and several size reports at once on the same real tree,
// round after round, each on the global queue it runs on in the app. Afterwards the tree holds
// exactly the entries that are not purgeable, every log line is whole and in the log line form,
// and the manual purge wrote one removal line for each entry of its purge list and no other.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "core/MediaWalk.h"
#include "log/DiagnosticLog.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/reliability/OddEntries.h"
#include "tests/support/FileTree.h"
#include "tests/support/FreshCachedBasePath.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/ScopedDefaultFileManager.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

constexpr int kRounds = 4;
// Even numbers get purgeable names and odd ones kept names, so each account holds 10000 of either
// kind.
constexpr int kEntriesPerAccount = 20000;
constexpr int kSizeReports = 4;
const char* const kAccounts[] = {"account-1", "account-2"};

// The real file manager, remembering what each listing made on one chosen thread gave.
class ListingRecorder : public NSFileManager {
  public:
    // Forgets the listings of the round before. It must run before the watched thread starts its
    // walk: a listing finished earlier is either not recorded or cleared here.
    void watch(std::thread::id thread) {
        std::lock_guard lock(mutex_);
        watched_ = thread;
        listings_.clear();
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still list folders.
    std::map<std::string, std::vector<std::string>> listings() const {
        std::lock_guard lock(mutex_);
        return listings_;
    }

    std::expected<void, NSError> contentsOfFolderInBatches(
        const FolderHandle& folder, const NSFolderBatchVisitor& visit) override {
        // Names are gathered in a local vector without the lock, so the walks running at once do
        // not wait for each other while they list. The visitor's answer is passed on unchanged,
        // which leaves an early stop working as it would without the recorder.
        std::vector<std::string> names;
        auto listed =
            NSFileManager::contentsOfFolderInBatches(folder, [&](std::span<const EntryName> batch) {
                for (const EntryName& name : batch) {
                    names.emplace_back(name.view());
                }
                return visit(batch);
            });
        std::lock_guard lock(mutex_);
        // A failed listing is dropped, since its names may be incomplete. A second listing of the
        // same folder by the watched thread replaces the first.
        if (listed && std::this_thread::get_id() == watched_) {
            listings_[folder.path()] = std::move(names);
        }
        return listed;
    }

  private:
    mutable std::mutex mutex_;
    std::thread::id watched_;
    std::map<std::string, std::vector<std::string>> listings_;
};

// Whether `line` is "yyyy-MM-dd HH:mm:ss - " and a message.
bool inLogLineForm(const std::string& line) {
    // A 'd' stands for any digit and other characters for themselves. The array's size counts the
    // closing NUL, so the prefix is 23 - 1 = 22 characters long. Only the form is tested: a month
    // of 99 passes.
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd - ";
    if (line.size() < sizeof kPattern - 1) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < sizeof kPattern; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : line[i] != kPattern[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

class ConcurrentWalksTest : public LogSandboxTest {
  protected:
    void SetUp() override {
        LogSandboxTest::SetUp();
        filetree::makeFolder(inHome("Documents"));
        // Every account is over the limit, so the automatic purge deletes too.
        NSUserDefaults::standardUserDefaults()->setInteger(1, "maxCacheLimit");
    }

    std::string dataFolder() const { return inHome("Documents/telegram-data"); }
    std::string media(const char* account) const {
        return dataFolder() + "/" + account + "/postbox/media";
    }

    // Half of each account's entries are purgeable; a few are folders with files in them.
    void buildTree() {
        for (const char* account : kAccounts) {
            const std::string folder = media(account);
            filetree::makeFolder(folder);
            for (int i = 0; i < kEntriesPerAccount; ++i) {
                // The folders come at multiples of 1000, which are even, so they all carry
                // purgeable names: 20 in each account, from 0 to 19000. The purge therefore has to
                // remove folders that are not empty.
                const std::string name = i % 2 == 0 ? "telegram-cloud-document-" + std::to_string(i)
                                                    : "kept-" + std::to_string(i);
                if (i % 1000 == 0) {
                    filetree::makeFile(folder + "/" + name + "/inner/file", 100);
                    continue;
                }
                // From the second round on the kept files are still there. Opening without O_EXCL
                // accepts them, and ftruncate gives them the same size again, such as 1001 bytes
                // for kept-1, without writing any data.
                int fd =
                    ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::ftruncate(fd, 1000 + i), 0);
                ::close(fd);
            }
        }
    }

    // Lines of the log file from `offset` on, each checked for the log line form.
    std::vector<std::string> newMessages(std::size_t& offset) {
        drainLog();
        const std::string text = filetree::readText(documentsLog());
        EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line is cut";
        std::vector<std::string> messages;
        for (std::size_t start = offset; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const std::string line = text.substr(start, end - start);
            EXPECT_TRUE(inLogLineForm(line)) << "not a log line: " << line;
            // 22 is the length of the date and time prefix that inLogLineForm checks. A shorter
            // line has already failed that check and is kept whole.
            messages.push_back(line.size() >= 22 ? line.substr(22) : line);
            start = end + 1;
        }
        offset = text.size();
        return messages;
    }

    // Declared before `recording`, which is initialized from it; members are built in the order of
    // their declaration.
    std::shared_ptr<ListingRecorder> recorder = std::make_shared<ListingRecorder>();
    ScopedDefaultFileManager recording{recorder};
    FreshCachedBasePath basePathRecord;
};

TEST_F(ConcurrentWalksTest, AutomaticPurgeManualPurgeAndSizeReportsAtOnce) {
    ASSERT_STREQ(logFilePath(), documentsLog().c_str());
    std::size_t logOffset = 0;
    long removalLines = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        buildTree();
        const std::map<std::string, std::string> before = filetree::snapshot(dataFolder());

        std::vector<std::future<void>> done;
        auto start = [&done](long priority, std::function<void()> work) {
            auto finished = std::make_shared<std::promise<void>>();
            done.push_back(finished->get_future());
            dispatch_async(dispatch_get_global_queue(priority, 0), [finished, work] {
                work();
                finished->set_value();
            });
        };
        std::promise<std::thread::id> manualThread;
        std::future<std::thread::id> manualThreadKnown = manualThread.get_future();
        std::promise<void> recorderReady;
        std::future<void> recorderReadyKnown = recorderReady.get_future();
        start(DISPATCH_QUEUE_PRIORITY_DEFAULT, [&] {
            manualThread.set_value(std::this_thread::get_id());
            recorderReadyKnown.wait_for(30s);
            CacheOperations().clearCache();
        });
        ASSERT_EQ(manualThreadKnown.wait_for(30s), std::future_status::ready);
        recorder->watch(manualThreadKnown.get());
        recorderReady.set_value();
        start(DISPATCH_QUEUE_PRIORITY_BACKGROUND, [] { autoClearCache(); });
        std::vector<CacheSizeReport> reports(kSizeReports, CacheSizeReport::baseUnreadable());
        for (CacheSizeReport& report : reports) {
            start(DISPATCH_QUEUE_PRIORITY_HIGH,
                  [&report] { report = CacheOperations().reportCacheSize(); });
        }
        for (auto& finished : done) {
            ASSERT_EQ(finished.wait_for(300s), std::future_status::ready) << "a walk is stuck";
        }

        // Only purgeable entries are gone, and every one of them is.
        oddentries::expectOnlyPurgeableEntriesGone(
            before, filetree::snapshot(dataFolder()),
            {"account-1/postbox/media", "account-2/postbox/media"});
        for (const CacheSizeReport& report : reports) {
            EXPECT_EQ(report.kind, CacheSizeReport::Kind::Measured);
        }

        // One "Deleted" or "Failed to delete" line per entry of the manual purge's purge list.
        std::set<std::string> purgeList;
        for (const auto& [folder, names] : recorder->listings()) {
            for (const std::string& name : names) {
                if (folder.ends_with("/postbox/media") && isPurgeable(name)) {
                    purgeList.insert(folder + "/" + name);
                }
            }
        }
        EXPECT_FALSE(purgeList.empty());
        std::map<std::string, int> linesPerEntry;
        for (const std::string& message : newMessages(logOffset)) {
            if (message.starts_with("Deleted: ")) {
                ++linesPerEntry[message.substr(9)];
            } else if (message.starts_with("Failed to delete ")) {
                const std::size_t colon = message.find(": ", 17);
                ASSERT_NE(colon, std::string::npos) << message;
                ++linesPerEntry[message.substr(17, colon - 17)];
            }
        }
        for (const std::string& entry : purgeList) {
            EXPECT_EQ(linesPerEntry[entry], 1) << entry;
        }
        for (const auto& [entry, lines] : linesPerEntry) {
            EXPECT_TRUE(purgeList.contains(entry))
                << "a line for an entry not on the list: " << entry;
            removalLines += lines;
        }
    }
    std::printf("%d rounds of %d entries, %ld removal lines\n", kRounds, kEntriesPerAccount * 2,
                removalLines);
}

}  // namespace kelvane
