#pragma once

// Removes an entry of an open folder: a file, link or special file with one call, a folder
// together with everything in it. Links are removed, never followed. A folder's contents are
// removed relative to descriptors opened without following links, each folder entered from the
// one above it, so that nothing swapped for a link anywhere below can lead the removal elsewhere;
// no path is ever walked again.
//
// There is no recursion, so any depth goes without running out of stack. The topmost folders stay
// open while their contents go; a deeper one, and any but the first when the process runs out of
// descriptors, is read to its end before it is closed, so that it never needs its place in the
// listing again, and is opened again through "..", checked to lead back to the folder it was
// entered from. Each folder's listing goes on where it stopped after a subfolder is emptied, so a
// folder of any width goes in time that grows with its entries, not with their square.
//
// The removal ends at the first entry, at any depth, that cannot be removed: the whole removal
// fails once, with that entry's error. A folder is read from its start a few times at most (see
// kListingsPerFolder), so a folder that something keeps filling fails too, and every removal ends.

#include <expected>
#include <string>

#include "posix/EntryName.h"

namespace kelvane {

struct RemovalFailure {
    int error;
    // The entry that could not be removed, relative to the folder the removal was given: the
    // removed entry's name, and the names of the folders below it on the way to that entry.
    std::string path;
};

// Removes the entry `name` of the folder open at `folder`. A name that is not an entry name
// (isEntryName) is refused with EINVAL.
[[nodiscard]] std::expected<void, RemovalFailure> removeEntry(int folder, EntryName name);

}  // namespace kelvane
