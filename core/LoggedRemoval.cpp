#include "core/LoggedRemoval.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "log/DiagnosticLog.h"
#include "platform/ThreadSafety.h"

namespace kelvane {

namespace {

// Names removed before their lines are handed over: enough that waking the logger costs little
// beside them, few enough that the lines follow the removals closely. A multiple of
// PurgeList::kMarkedPositions, so that a remover finds its chunk's first name at once.
constexpr std::size_t kChunkNames = PurgeList::kMarkedPositions;

// Removals in one folder serialise on the folder's lock in the kernel: measured with
// kelvane-floor-manual-purge -r (bench/README.md), two removers finish 1.3 (tmpfs) to 1.5 (ext4)
// times as fast as one, and four no faster than two, at twice the CPU.
constexpr std::size_t kRemovers = 2;

// What became of one name's removal.
enum class Outcome : uint8_t {
    Removed,
    Failed,            // its error is the chunk's next one
    FailedUnrecorded,  // the error could not be kept: memory ran out
};

// The removals of one list, shared by the logger and the removers. A remover item that starts
// only after the call has returned finds no chunk left and touches nothing else.
class Removals {
  public:
    Removals(NSFileManager& files, const FolderHandle& media, const PurgeList& names)
        : files_(files),
          media_(media),
          names_(names),
          chunks_((names.size() + kChunkNames - 1) / kChunkNames),
          outcomes_(names.size()),
          errors_(chunks_),
          removed_(chunks_, false) {}

    std::size_t chunks() const { return chunks_; }

    // Removes the chunks that no one else has taken yet, one at a time.
    void removeUntakenChunks() {
        for (std::size_t chunk; (chunk = nextChunk_.fetch_add(1)) < chunks_;) {
            removeChunk(chunk);
        }
    }

    // Returns once `chunk` is removed, removing it here when no one has taken it.
    void awaitChunk(std::size_t chunk) KELVANE_EXCLUDES(mutex_) {
        std::size_t untaken = chunk;
        if (nextChunk_.compare_exchange_strong(untaken, chunk + 1)) {
            removeChunk(chunk);
            return;
        }
        MutexLock lock(mutex_);
        lock.wait(chunkRemoved_, [&]() KELVANE_REQUIRES(mutex_) { return removed_[chunk]; });
    }

    // Takes every chunk no one has taken yet, and waits for those taken: from then on no remover
    // touches the file manager, the folder or the list.
    void withdraw() KELVANE_EXCLUDES(mutex_) {
        const std::size_t taken = std::min(nextChunk_.exchange(chunks_), chunks_);
        MutexLock lock(mutex_);
        lock.wait(chunkRemoved_, [&]() KELVANE_REQUIRES(mutex_) {
            return std::all_of(removed_.begin(), removed_.begin() + taken,
                               [](bool removed) { return removed; });
        });
    }

    // Logs the outcome of each name of `chunk`, which is removed, in list order.
    void logChunk(std::size_t chunk) {
        PurgeList::Cursor cursor(names_, chunk * kChunkNames);
        auto error = errors_[chunk].begin();
        const std::size_t end = std::min(names_.size(), (chunk + 1) * kChunkNames);
        for (std::size_t index = chunk * kChunkNames; index < end; ++index) {
            const std::string path = media_.pathOf(cursor.next()->view());
            switch (outcomes_[index]) {
                case Outcome::Removed:
                    customLog("Deleted: %@", path.c_str());
                    break;
                case Outcome::Failed:
                    customLog("Failed to delete %@: %@", path.c_str(),
                              error->localizedDescription().c_str());
                    ++error;
                    break;
                case Outcome::FailedUnrecorded:
                    customLog(
                        "Failed to delete %@: %@", path.c_str(),
                        NSError::posix(ENOMEM, "remove", path).localizedDescription().c_str());
                    break;
            }
        }
    }

  private:
    void removeChunk(std::size_t chunk) KELVANE_EXCLUDES(mutex_) {
        const std::size_t end = std::min(names_.size(), (chunk + 1) * kChunkNames);
        std::size_t index = chunk * kChunkNames;
        try {
            PurgeList::Cursor cursor(names_, index);
            for (; index < end; ++index) {
                outcomes_[index] = removeOne(chunk, *cursor.next());
            }
        } catch (...) {
            // Out of memory while forming a name: it and the rest of the chunk stay.
            std::fill(outcomes_.begin() + index, outcomes_.begin() + end,
                      Outcome::FailedUnrecorded);
        }
        MutexLock lock(mutex_);
        removed_[chunk] = true;
        chunkRemoved_.notify_all();
    }

    Outcome removeOne(std::size_t chunk, EntryName name) {
        try {
            auto removed = files_.removeItemInFolder(media_, name);
            if (removed) {
                return Outcome::Removed;
            }
            errors_[chunk].push_back(std::move(removed.error()));
            return Outcome::Failed;
        } catch (...) {
            // Out of memory, while removing or keeping the error: the removal counts as failed.
            return Outcome::FailedUnrecorded;
        }
    }

    NSFileManager& files_;
    const FolderHandle& media_;
    const PurgeList& names_;
    const std::size_t chunks_;
    std::atomic<std::size_t> nextChunk_{0};
    // Each written by the one thread that removes the name or chunk, before that chunk is marked
    // removed under the mutex; read by the logger after it has seen the mark.
    std::vector<Outcome> outcomes_;
    std::vector<std::vector<NSError>> errors_;
    Mutex mutex_;
    std::condition_variable chunkRemoved_;
    std::vector<bool> removed_ KELVANE_GUARDED_BY(mutex_);
};

// Asked once: the system reads the number of cores from a file each time.
std::size_t removerCount() {
    static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The logger needs a core of its own beside them.
    return std::min(kRemovers, cores - 1);
}

void removeAndLogOneByOne(NSFileManager& files, const FolderHandle& media, const PurgeList& names) {
    names.forEach([&](EntryName name) {
        auto removed = files.removeItemInFolder(media, name);
        if (removed) {
            customLog("Deleted: %@", media.pathOf(name).c_str());
        } else {
            customLog("Failed to delete %@: %@", media.pathOf(name).c_str(),
                      removed.error().localizedDescription().c_str());
        }
    });
}

}  // namespace

void removeAndLogEach(NSFileManager& files, const FolderHandle& media, const PurgeList& names,
                      const dispatch_queue_t& removers, LogPacing& pacing) {
    if (names.size() < 2 * kChunkNames) {
        removeAndLogOneByOne(files, media, names);
        return;
    }
    std::shared_ptr<Removals> removals;
    try {
        removals = std::make_shared<Removals>(files, media, names);
    } catch (...) {
        removeAndLogOneByOne(files, media, names);
        return;
    }
    for (std::size_t remover = 0; removers && remover < removerCount(); ++remover) {
        try {
            dispatch_async(removers, [removals] { removals->removeUntakenChunks(); });
        } catch (...) {
            break;  // no remover to be had now: the logger removes what is left
        }
    }
    // However the logging ends, no remover goes on with what the caller owns.
    struct Withdrawal {
        Removals& removals;
        ~Withdrawal() { removals.withdraw(); }
    } withdrawal{*removals};
    for (std::size_t chunk = 0; chunk < removals->chunks(); ++chunk) {
        removals->awaitChunk(chunk);
        pacing.waitUntilFewAreLeft();
        removals->logChunk(chunk);
        pacing.chunkHandedOver();
    }
}

}  // namespace kelvane
