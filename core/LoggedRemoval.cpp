#include "core/LoggedRemoval.h"

#include <array>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log/DiagnosticLog.h"
#include "log/LogQueue.h"
#include "platform/dispatch/DispatchApply.h"

namespace kelvane {

namespace {

// Names removed before their lines are handed over: enough that waking the worker costs little
// beside them, few enough that the lines follow the removals closely.
constexpr std::size_t kChunkNames = 1024;

// The outcome of each removal of a chunk, in order: none when it succeeded.
using Outcomes = std::vector<std::optional<NSError>>;

// How long the logging waits for the log to write an earlier chunk's lines before it goes on:
// far longer than a healthy log takes, short enough that a stuck one holds nothing up for good.
constexpr std::chrono::seconds kLogCatchUpBound{10};

// Chunks of lines that the log may hold unwritten while more are handed over: enough to ride out
// a log that falls behind for a moment, few enough to take little memory (about 250 KiB each).
constexpr std::size_t kChunksAhead = 4;

// The chunks of lines handed to the log and not yet known to be written. Lines waiting for the
// log are held in memory, so before handing over another chunk the logging waits until the log
// has written all but the last few: a log slower than the removals then holds a few chunks of
// lines at most, whatever the size of the folder.
class LogBacklog {
  public:
    void waitUntilFewAreLeft() {
        while (written_.size() >= kChunksAhead) {
            (void)written_.front().wait_for(kLogCatchUpBound);
            written_.pop_front();
        }
    }

    void chunkHandedOver() {
        auto reached = std::make_shared<std::promise<void>>();
        written_.push_back(reached->get_future());
        dispatch_async(logQueue(), [reached] { reached->set_value(); });
    }

  private:
    std::deque<std::future<void>> written_;
};

void logOutcome(const std::string& entry, const std::optional<NSError>& failure) {
    if (!failure) {
        customLog("Deleted: %@", entry.c_str());
    } else {
        customLog("Failed to delete %@: %@", entry.c_str(),
                  failure->localizedDescription().c_str());
    }
}

std::optional<NSError> remove(NSFileManager& files, const FolderHandle& media, EntryName name) {
    auto removed = files.removeItemInFolder(media, name);
    if (removed) {
        return std::nullopt;
    }
    return std::move(removed.error());
}

}  // namespace

void removeAndLogEach(NSFileManager& files, const FolderHandle& media, const PurgeList& names,
                      const dispatch_queue_t& loggers) {
    if (!loggers || names.size() < 2 * kChunkNames) {
        names.forEach([&](EntryName name) {
            const std::optional<NSError> failure = remove(files, media, name);
            logOutcome(media.pathOf(name), failure);
        });
        return;
    }
    PurgeList::Cursor removing(names);
    PurgeList::Cursor logging(names);
    auto removeChunk = [&](Outcomes& outcomes) {
        outcomes.clear();
        for (std::size_t count = 0; count < kChunkNames; ++count) {
            std::optional<EntryName> name = removing.next();
            if (!name) {
                break;
            }
            outcomes.push_back(remove(files, media, *name));
        }
    };
    LogBacklog backlog;
    auto logChunk = [&](const Outcomes& outcomes) {
        backlog.waitUntilFewAreLeft();
        for (const std::optional<NSError>& failure : outcomes) {
            logOutcome(media.pathOf(logging.next()->view()), failure);
        }
        backlog.chunkHandedOver();
    };
    // Chunk k is removed while chunk k - 1 is logged.
    const std::size_t chunks = (names.size() + kChunkNames - 1) / kChunkNames;
    std::array<Outcomes, 2> outcomes;
    outcomes[0].reserve(kChunkNames);
    outcomes[1].reserve(kChunkNames);
    removeChunk(outcomes[0]);
    for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
        Outcomes& removed = outcomes[chunk % 2];
        const Outcomes& toLog = outcomes[(chunk - 1) % 2];
        dispatch_apply(2, loggers, [&](std::size_t part) {
            if (part == 0) {
                removeChunk(removed);
            } else {
                logChunk(toLog);
            }
        });
    }
    logChunk(outcomes[(chunks - 1) % 2]);
}

}  // namespace kelvane
