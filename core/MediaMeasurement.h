#pragma once

// Measuring media entries, as the automatic purge and the size report both do: the attributes
// of each entry of a listing batch, asked by name relative to the open media folder, handed on
// in listing order. The size report measures on workers while the listing goes on
// (MediaMeasurementPipeline.h); the automatic purge on its own thread alone.

#include <expected>
#include <functional>
#include <span>

#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSFileManager.h"

namespace kelvane {

using MeasuredEntryVisitor =
    std::function<void(EntryName name, const std::expected<NSFileAttributes, NSError>& attributes)>;

// Asks for the attributes of each of `names` in `media` and calls `visit` with each result as it
// comes, in the order of `names`, on the calling thread.
void measureOnThisThread(NSFileManager& files, const FolderHandle& media,
                         std::span<const EntryName> names, const MeasuredEntryVisitor& visit);

}  // namespace kelvane
