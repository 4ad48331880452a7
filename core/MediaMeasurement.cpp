#include "core/MediaMeasurement.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchApply.h"

namespace {

// The entries a worker takes at a time: few enough that the workers finish together.
constexpr std::size_t kChunkEntries = 64;

std::size_t workerCount() {
    return std::min<std::size_t>(kMeasuringWorkers,
                                 std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

void measureMediaEntries(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const dispatch_queue_t& workers,
                         const MeasuredEntryVisitor& visit) {
    const std::size_t threads = workerCount();
    if (!workers || threads < 2 || names.size() < kParallelMeasuringThreshold) {
        for (const EntryName& name : names) {
            visit(name, files.attributesOfItemInFolder(media, name));
        }
        return;
    }
    std::vector<std::expected<NSFileAttributes, NSError>> results(names.size());
    const std::size_t chunks = (names.size() + kChunkEntries - 1) / kChunkEntries;
    std::atomic<std::size_t> nextChunk{0};
    dispatch_apply(std::min(threads, chunks), workers, [&](std::size_t) {
        for (std::size_t chunk; (chunk = nextChunk.fetch_add(1)) < chunks;) {
            const std::size_t end = std::min(names.size(), (chunk + 1) * kChunkEntries);
            for (std::size_t index = chunk * kChunkEntries; index < end; ++index) {
                results[index] = files.attributesOfItemInFolder(media, names[index]);
            }
        }
    });
    for (std::size_t index = 0; index < names.size(); ++index) {
        visit(names[index], results[index]);
    }
}
