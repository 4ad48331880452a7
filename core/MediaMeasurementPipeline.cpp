#include "core/MediaMeasurementPipeline.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ThreadSafety.h"

namespace kelvane {

namespace {

// The entries a thread takes at a time: few enough that the threads finish a batch together.
constexpr std::size_t kChunkEntries = 64;

// Asked once: the system reads the number of cores from a file each time.
std::size_t workerCount() {
    static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // The listing thread needs a core of its own beside them.
    return std::min(kMeasuringWorkers, cores - 1);
}

// One batch of the listing, copied, and what measuring it found: each entry's size in place and
// each chunk's failures, in order, on the side.
struct Batch {
    explicit Batch(std::span<const EntryName> listed) {
        std::size_t bytes = 0;
        for (const EntryName& name : listed) {
            bytes += name.size() + 1;
        }
        text = std::make_unique_for_overwrite<char[]>(bytes);
        names.reserve(listed.size());
        char* next = text.get();
        for (const EntryName& name : listed) {
            std::memcpy(next, name.c_str(), name.size() + 1);
            names.emplace_back(next, name.size(), name.listedKind());
            next += name.size() + 1;
        }
        sizes.resize(names.size());
        chunks = (names.size() + kChunkEntries - 1) / kChunkEntries;
        failures.resize(chunks);
        outOfMemory.resize(chunks);
    }

    std::unique_ptr<char[]> text;
    std::vector<EntryName> names;
    std::vector<uint64_t> sizes;
    std::vector<std::vector<std::pair<std::size_t, NSError>>> failures;
    // Per chunk: memory ran out while it was measured, so none of its entries counts.
    std::vector<uint8_t> outOfMemory;
    std::size_t chunks = 0;
    // Under the pipeline's mutex: the chunks a thread has taken, and those it has finished.
    std::size_t taken = 0;
    std::size_t finished = 0;
};

// Gives `visit` the results of a finished batch of `media`, in listing order.
void deliver(const FolderHandle& media, Batch& batch, const MeasuredEntryVisitor& visit) {
    for (std::size_t chunk = 0; chunk < batch.chunks; ++chunk) {
        auto failure = batch.failures[chunk].begin();
        const std::size_t end = std::min(batch.names.size(), (chunk + 1) * kChunkEntries);
        for (std::size_t index = chunk * kChunkEntries; index < end; ++index) {
            if (batch.outOfMemory[chunk]) {
                visit(batch.names[index],
                      std::unexpected(NSError::posix(ENOMEM, "read the attributes of",
                                                     media.pathOf(batch.names[index]))));
            } else if (failure != batch.failures[chunk].end() && failure->first == index) {
                visit(batch.names[index], std::unexpected(std::move(failure->second)));
                ++failure;
            } else {
                visit(batch.names[index], NSFileAttributes{.fileSize = batch.sizes[index]});
            }
        }
    }
}

}  // namespace

// The batches held, oldest first, shared by the listing thread and the workers. A worker touches
// the file manager and the folder only while it measures a chunk it has taken, and the listing
// thread waits for every taken chunk before the pipeline goes.
class MediaMeasurementPipeline::Batches {
  public:
    Batches(NSFileManager& files, const FolderHandle& media) : files_(files), media_(media) {}

    void push(Batch batch) KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        batches_.push_back(std::move(batch));
        changed_.notify_all();
    }

    std::size_t held() KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        return batches_.size();
    }

    // A worker's work: chunks as they come, until no more batches will come and none is left.
    void serve() KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        for (;;) {
            if (Batch* batch = untaken()) {
                const std::size_t chunk = batch->taken++;
                lock.unlock();
                measureChunk(*batch, chunk);
                lock.lock();
                chunkFinished(*batch);
            } else if (closed_) {
                return;
            } else {
                lock.wait(changed_);
            }
        }
    }

    // Measures alongside the workers until the oldest batch is finished; gives it, or none when
    // no batch is held.
    std::optional<Batch> takeOldest() KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        while (!batches_.empty() && batches_.front().finished < batches_.front().chunks) {
            if (Batch* batch = untaken()) {
                const std::size_t chunk = batch->taken++;
                lock.unlock();
                measureChunk(*batch, chunk);
                lock.lock();
                chunkFinished(*batch);
            } else {
                lock.wait(changed_);
            }
        }
        return popFront();
    }

    // The oldest batch when it is finished, without waiting.
    std::optional<Batch> takeOldestIfFinished() KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        if (batches_.empty() || batches_.front().finished < batches_.front().chunks) {
            return std::nullopt;
        }
        return popFront();
    }

    // No batch follows: the workers end once nothing is left to take. With `drop`, the chunks
    // no one has taken are not measured, and every batch goes once no worker measures it.
    void close(bool drop) KELVANE_EXCLUDES(mutex_) {
        MutexLock lock(mutex_);
        closed_ = true;
        changed_.notify_all();
        if (!drop) {
            return;
        }
        for (Batch& batch : batches_) {
            batch.finished += batch.chunks - batch.taken;
            batch.taken = batch.chunks;
        }
        lock.wait(changed_, [this]() KELVANE_REQUIRES(mutex_) {
            return std::all_of(batches_.begin(), batches_.end(),
                               [](const Batch& batch) { return batch.finished == batch.chunks; });
        });
        batches_.clear();
    }

  private:
    // The oldest batch with a chunk no one has taken.
    Batch* untaken() KELVANE_REQUIRES(mutex_) {
        for (Batch& batch : batches_) {
            if (batch.taken < batch.chunks) {
                return &batch;
            }
        }
        return nullptr;
    }

    std::optional<Batch> popFront() KELVANE_REQUIRES(mutex_) {
        if (batches_.empty()) {
            return std::nullopt;
        }
        std::optional<Batch> oldest(std::move(batches_.front()));
        batches_.pop_front();
        return oldest;
    }

    // Measures the chunk `chunk` of `batch`, which the caller has taken, with the mutex let go.
    // The batch stays in place meanwhile: only a finished batch leaves, and the deque moves no
    // other on either end.
    void measureChunk(Batch& batch, std::size_t chunk) KELVANE_EXCLUDES(mutex_) {
        try {
            const std::size_t end = std::min(batch.names.size(), (chunk + 1) * kChunkEntries);
            for (std::size_t index = chunk * kChunkEntries; index < end; ++index) {
                auto attributes = files_.attributesOfItemInFolder(media_, batch.names[index]);
                if (attributes) {
                    batch.sizes[index] = attributes->fileSize.value_or(0);
                } else {
                    batch.failures[chunk].emplace_back(index, std::move(attributes.error()));
                }
            }
        } catch (...) {
            // Nothing thrown may leave a worker, and the chunk must still finish.
            batch.outOfMemory[chunk] = 1;
        }
    }

    void chunkFinished(Batch& batch) KELVANE_REQUIRES(mutex_) {
        if (++batch.finished == batch.chunks) {
            changed_.notify_all();
        }
    }

    NSFileManager& files_;
    const FolderHandle& media_;
    Mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> batches_ KELVANE_GUARDED_BY(mutex_);
    bool closed_ KELVANE_GUARDED_BY(mutex_) = false;
};

MediaMeasurementPipeline::MediaMeasurementPipeline(NSFileManager& files, const FolderHandle& media,
                                                   dispatch_queue_t workers)
    : files_(files), media_(media), workers_(std::move(workers)) {}

MediaMeasurementPipeline::~MediaMeasurementPipeline() {
    abandon();
}

void MediaMeasurementPipeline::add(std::span<const EntryName> names,
                                   const MeasuredEntryVisitor& visit) {
    if (!batches_) {
        if (!workers_ || workerCount() == 0 || names.size() < kParallelMeasuringThreshold) {
            measureOnThisThread(files_, media_, names, visit);
            return;
        }
        batches_ = std::make_shared<Batches>(files_, media_);
        for (std::size_t worker = 0; worker < workerCount(); ++worker) {
            try {
                dispatch_async(workers_, [batches = batches_] { batches->serve(); });
            } catch (...) {
                break;  // no worker to be had now: the listing thread measures what is left
            }
        }
    }
    batches_->push(Batch(names));
    while (std::optional<Batch> finished = batches_->takeOldestIfFinished()) {
        deliver(media_, *finished, visit);
    }
    while (batches_->held() > kBatchesAhead) {
        if (std::optional<Batch> oldest = batches_->takeOldest()) {
            deliver(media_, *oldest, visit);
        }
    }
}

void MediaMeasurementPipeline::finish(const MeasuredEntryVisitor& visit) {
    if (!batches_) {
        return;
    }
    batches_->close(false);
    while (std::optional<Batch> oldest = batches_->takeOldest()) {
        deliver(media_, *oldest, visit);
    }
    batches_.reset();
}

void MediaMeasurementPipeline::abandon() {
    if (!batches_) {
        return;
    }
    batches_->close(true);
    batches_.reset();
}

}  // namespace kelvane
