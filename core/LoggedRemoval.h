#pragma once

// The manual purge's removals and their log lines. Each name of a purge list is removed from the
// media folder, one at a time and in order, and each outcome is logged in the same order:
// "Deleted: %@" with the entry's path, or "Failed to delete %@: %@" with the path and the
// error's description. For a long list the logging of each chunk of names runs on a worker
// while the next chunk is removed, so that handing the lines to the log does not hold up the
// removals; where no worker can be had, the removing thread logs each chunk itself. The lines
// waiting for the log are at most a few chunks: the logging waits, bounded, for a log that falls
// behind.

#include "core/PurgeList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

void removeAndLogEach(NSFileManager& files, const FolderHandle& media, const PurgeList& names,
                      const dispatch_queue_t& loggers);

}  // namespace kelvane
