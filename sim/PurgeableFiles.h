#pragma once

// What the status thread learns of a media folder while a purge empties it: how many purgeable
// entries are left, by name alone, and why the ones left cannot go. Neither asks about every
// entry, so a count every second costs a purge of 300,000 entries next to nothing (see
// bench/README.md). Plain POSIX; nothing is ever opened but a regular file or a folder.

#include <cstddef>
#include <optional>
#include <string>

namespace kelvane {

// The purgeable entries in the folder now; none when it cannot be listed.
std::optional<std::size_t> countPurgeable(const std::string& mediaFolder);

// Why the purgeable entries left in the folder cannot be removed: the folder refuses changes
// ("Read-only file system", "Permission denied"), or the first of them cannot be changed
// ("telegram-cloud-document-1 is immutable"); none when nothing is seen in the way.
std::optional<std::string> removalRefusal(const std::string& mediaFolder);

}  // namespace kelvane
