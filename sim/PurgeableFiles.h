#pragma once

// What the status thread learns of a media folder while a purge empties it: how many purgeable
// entries are left, and why the ones left cannot go. Plain POSIX; nothing is ever opened but a
// regular file or a folder.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The purgeable entries in the folder now; none when it cannot be listed.
std::optional<std::size_t> countPurgeable(const std::string& mediaFolder);

// The purgeable names of a media folder in the order the folder lists them, to follow a purge
// that removes them in that order without listing the folder again while it removes from it (a
// listing holds the folder's lock, which every removal waits for: counting 300,000 names that
// way every second made the purge 8 % slower). How far the removals have got is found by
// looking up a few names: a binary search for the first name still there, then a few names
// before it and after it to see that the removals did go in that order.
class PurgeableNames {
  public:
    // Lists the folder; none when it cannot be listed.
    static std::optional<PurgeableNames> list(const std::string& mediaFolder);

    std::size_t size() const { return starts_.size(); }
    // How many of the names are there now; none when the looks show the removals going in
    // another order (then only a listing can say).
    std::optional<std::size_t> left() const;

  private:
    std::string folder_;
    // The names, each followed by a NUL, and where each starts.
    std::string names_;
    std::vector<std::size_t> starts_;
};

// Why the purgeable entries left in the folder cannot be removed: the folder refuses changes
// ("Read-only file system", "Permission denied"), or the first of them cannot be changed
// ("telegram-cloud-document-1 is immutable"); none when nothing is seen in the way.
std::optional<std::string> removalRefusal(const std::string& mediaFolder);

}  // namespace kelvane
