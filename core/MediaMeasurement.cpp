#include "core/MediaMeasurement.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchApply.h"

namespace kelvane {

namespace {

// The entries a worker takes at a time: few enough that the workers finish together.
constexpr std::size_t kChunkEntries = 64;

// Asked once: the system reads the number of cores from a file each time.
std::size_t workerCount() {
    static const std::size_t count =
        std::min<std::size_t>(kMeasuringWorkers, std::max(1u, std::thread::hardware_concurrency()));
    return count;
}

}  // namespace

void measureMediaEntries(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const dispatch_queue_t& workers,
                         const MeasuredEntryVisitor& visit) {
    if (workers && names.size() >= kParallelMeasuringThreshold) {
        measureWithWorkers(files, media, names, workers, visit);
    } else {
        measureOnThisThread(files, media, names, visit);
    }
}

void measureOnThisThread(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const MeasuredEntryVisitor& visit) {
    for (const EntryName& name : names) {
        visit(name, files.attributesOfItemInFolder(media, name));
    }
}

void measureWithWorkers(NSFileManager& files, const FolderHandle& media,
                        std::span<const EntryName> names, const dispatch_queue_t& workers,
                        const MeasuredEntryVisitor& visit) {
    const std::size_t threads = workerCount();
    if (!workers || threads < 2 || names.empty()) {
        measureOnThisThread(files, media, names, visit);
        return;
    }
    // Each chunk's sizes in place and its failures, in order, on the side: what the calling
    // thread reads back is 8 bytes an entry.
    const std::size_t chunks = (names.size() + kChunkEntries - 1) / kChunkEntries;
    std::vector<uint64_t> sizes(names.size());
    std::vector<std::vector<std::pair<std::size_t, NSError>>> failures(chunks);
    std::atomic<std::size_t> nextChunk{0};
    dispatch_apply(std::min(threads, chunks), workers, [&](std::size_t) {
        for (std::size_t chunk; (chunk = nextChunk.fetch_add(1)) < chunks;) {
            const std::size_t end = std::min(names.size(), (chunk + 1) * kChunkEntries);
            for (std::size_t index = chunk * kChunkEntries; index < end; ++index) {
                auto attributes = files.attributesOfItemInFolder(media, names[index]);
                if (attributes) {
                    sizes[index] = attributes->fileSize.value_or(0);
                } else {
                    failures[chunk].emplace_back(index, std::move(attributes.error()));
                }
            }
        }
    });
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        auto failure = failures[chunk].begin();
        const std::size_t end = std::min(names.size(), (chunk + 1) * kChunkEntries);
        for (std::size_t index = chunk * kChunkEntries; index < end; ++index) {
            if (failure != failures[chunk].end() && failure->first == index) {
                visit(names[index], std::unexpected(std::move(failure->second)));
                ++failure;
            } else {
                visit(names[index], NSFileAttributes{.fileSize = sizes[index]});
            }
        }
    }
}

}  // namespace kelvane
