#pragma once

// The manual purge's removals and their log lines. Every name of a purge list is removed from the
// media folder once, and each outcome is logged in list order: "Deleted: %@" with the entry's
// path, or "Failed to delete %@: %@" with the path and the description of that removal's own
// error.
//
// A long list is removed chunk by chunk by a few removers, workers of the `removers` queue,
// while the calling thread, the one logger, hands each chunk's lines to the log as soon as that
// chunk is removed, in list order; a chunk that no remover has taken by the time the logger needs
// it the logger removes itself, so the call completes on the calling thread alone when no worker
// can be had. The logger paces itself against the log with `pacing` (see LogPacing.h), which
// keeps the lines waiting for the log to a few chunks, and stops waiting for a log that is
// stuck. A short list is removed and logged on the calling thread, one name after the other.

#include "core/LogPacing.h"
#include "core/PurgeList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

void removeAndLogEach(NSFileManager& files, const FolderHandle& media, const PurgeList& names,
                      const dispatch_queue_t& removers, LogPacing& pacing);

}  // namespace kelvane
