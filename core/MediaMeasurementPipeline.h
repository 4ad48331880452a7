#pragma once

// Measures one media folder's listing batches on workers while the listing goes on, as the size
// report does: each batch the listing hands over is copied and measured by up to
// kMeasuringWorkers workers of a global queue (never more than the cores beside the listing
// thread), 64 entries at a time, while the listing thread reads the next batch. The results go
// to the visitor on the listing thread, in listing order, as the batches before them finish.
// At most kBatchesAhead batches are held; when that many are unfinished, the listing thread
// measures alongside the workers until the oldest is done. Where no worker can be had, the
// listing thread measures every batch itself.

#include <cstddef>
#include <memory>
#include <span>

#include "core/MediaMeasurement.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

// The listing is read by one thread at its own pace (about 0.3 us an entry on tmpfs and on
// ext4); measuring an entry costs 0.8 (tmpfs) to 1.5 us (ext4) of one thread. Measured with
// kelvane-floor-size-report -p (bench/README.md): with 4 workers measuring keeps up with the
// listing on tmpfs, with 6 on ext4 too, and more gain nothing but CPU.
inline constexpr std::size_t kMeasuringWorkers = 6;

// The smallest batch that wakes workers, while none measures for this folder yet: waking them
// costs about 20 us, a batch of fewer entries (and so any media folder of fewer, since the kernel
// lists up to about 4,000 names in one batch) is measured on the listing thread at once.
inline constexpr std::size_t kParallelMeasuringThreshold = 512;

// Batches held at once, the one being listed not counted: enough that the workers never wait for
// the listing, few enough to take little memory (about 400 KiB each).
inline constexpr std::size_t kBatchesAhead = 4;

class MediaMeasurementPipeline {
  public:
    // Measures entries of `media` through `files`; no `workers` queue: all on the listing thread.
    MediaMeasurementPipeline(NSFileManager& files, const FolderHandle& media,
                             dispatch_queue_t workers);
    // Drops what is left, as abandon() does.
    ~MediaMeasurementPipeline();
    MediaMeasurementPipeline(const MediaMeasurementPipeline&) = delete;
    MediaMeasurementPipeline& operator=(const MediaMeasurementPipeline&) = delete;

    // Hands over the next batch of the listing, which need stay valid only during the call, and
    // gives `visit` the results of the batches that have finished meanwhile.
    void add(std::span<const EntryName> names, const MeasuredEntryVisitor& visit);

    // Once the listing is complete: waits for every batch, measuring alongside, and gives `visit`
    // the results not given yet.
    void finish(const MeasuredEntryVisitor& visit);

    // When the listing has failed: drops every batch whose results were not given, once no
    // worker measures any of it.
    void abandon();

  private:
    class Batches;

    NSFileManager& files_;
    const FolderHandle& media_;
    dispatch_queue_t workers_;
    // Shared with the worker items, which may start only after this pipeline is gone; none while
    // everything was measured on the listing thread.
    std::shared_ptr<Batches> batches_;
};

}  // namespace kelvane
