#pragma once

#include <expected>

#include "platform/foundation/EntryName.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/NSError.h"

namespace kelvane::inline platform {

// Removes the entry `name` of `folder`: a file, link or special file with one call, a folder
// together with everything in it. Links are removed, never followed. A folder's contents are
// removed relative to descriptors opened without following links, each folder entered from the
// one above it, so that nothing swapped for a link anywhere below can lead the removal elsewhere;
// no path is ever walked again. The topmost folders stay open while their contents go (all but
// the first are closed when the process runs out of descriptors); deeper ones are left through
// "..", checked to lead back to the folder they were entered from. There is no recursion, so any
// depth goes without running out of stack or descriptors, and each folder's listing goes on where
// it stopped after a subfolder is emptied, so a folder of any width goes in time that grows with
// its entries, not with their square. Stops at the first item that cannot be removed; the error
// names its path.
[[nodiscard]] std::expected<void, NSError> removeEntry(const FolderHandle& folder, EntryName name);

}  // namespace kelvane::inline platform
