#pragma once

// Measuring media entries, as the automatic purge and the size report both do: the attributes
// of each entry of a listing batch, asked by name relative to the open media folder, handed on
// in listing order.

#include <cstddef>
#include <expected>
#include <functional>
#include <span>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

// At most this many threads measure one batch, the calling thread among them, and never more
// than the machine has cores: beyond four the folder's own lookups gain little more.
inline constexpr std::size_t kMeasuringWorkers = 4;

// The smallest batch that workers measure; a smaller one, and so any media folder of fewer
// entries (the kernel lists up to about 4,000 names in one batch), is measured on one thread.
// Measured with the benchmark measureBatch (bench/README.md) on tmpfs and ext4 alike: waking
// the workers costs about 20 us, so they break even at about 256 entries and are 1.7 times as
// fast as one thread at 512, 2.9 times at 4,096.
inline constexpr std::size_t kParallelMeasuringThreshold = 512;

using MeasuredEntryVisitor =
    std::function<void(EntryName name, const std::expected<NSFileAttributes, NSError>& attributes)>;

// Asks for the attributes of each of `names` in `media` and calls `visit` with each result, in
// the order of `names`, on the calling thread. With a `workers` queue, a batch of at least
// kParallelMeasuringThreshold names is measured as measureWithWorkers does; otherwise as
// measureOnThisThread does.
void measureMediaEntries(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const dispatch_queue_t& workers,
                         const MeasuredEntryVisitor& visit);

// The two ways to measure a batch. On this thread, each result goes to `visit` as it comes. With
// workers, up to kMeasuringWorkers threads of `workers` (never more than the cores), the calling
// thread among them, measure the batch at once; the results are kept by index until all are in,
// then go to `visit` in order.
void measureOnThisThread(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const MeasuredEntryVisitor& visit);
void measureWithWorkers(NSFileManager& files, const FolderHandle& media,
                        std::span<const EntryName> names, const dispatch_queue_t& workers,
                        const MeasuredEntryVisitor& visit);

}  // namespace kelvane
