#pragma once

// An open folder, listed and worked on by the names of its entries, relative to it: nothing
// renamed or swapped meanwhile on the way to the folder can redirect a call, wherever the folder
// is now. A name is one component: "", ".", ".." and names holding "/" are refused (EINVAL).
//
// A folder is opened for reading when it allows that, so that listing it needs what a listing by
// path needs, read permission, and no more. One that may be searched but not read is opened for
// search alone (POSIX's O_SEARCH, which Linux spells O_PATH): its entries can be reached as by
// path, and listing it fails as a listing by path does. Where the system has neither flag, such
// a folder cannot be opened.

#include <sys/stat.h>

#include <expected>
#include <functional>
#include <span>

#include "posix/EntryName.h"
#include "posix/FileDescriptor.h"

namespace kelvane {

// Takes each batch of a folder's names in turn; gives false to stop the listing there. The
// names are valid only until it returns.
using FolderBatchVisitor = std::function<bool(std::span<const EntryName> names)>;

// Whether `name` names an entry of a folder and nothing else: one path component, neither "."
// nor "..".
bool isEntryName(EntryName name);

class FolderDescriptor {
  public:
    // Opens the folder at `path`, relative to the folder open at `at` (AT_FDCWD: a path as it
    // is), following links as a path does. Gives the error number when it is no folder or cannot
    // be reached.
    static std::expected<FolderDescriptor, int> open(int at, const char* path);

    int get() const { return folder_.get(); }

    // The folder `name` of this one, opened as `open` does, a link met there now followed.
    [[nodiscard]] std::expected<FolderDescriptor, int> openSubfolder(EntryName name) const;

    // Whether any item is there, a link followed (faccessat with F_OK).
    bool contains(EntryName name) const;

    // The entry's own status, a link never followed (fstatat with AT_SYMLINK_NOFOLLOW).
    [[nodiscard]] std::expected<struct stat, int> status(EntryName name) const;

    // Hands the folder's names to `visit` batch by batch, from its start. Gives 0, or the error
    // number of the listing, which fails as a whole when a read fails after some batches were
    // handed over. The listings of one folder share its descriptor's place, so one runs at a time.
    [[nodiscard]] int list(const FolderBatchVisitor& visit) const;

  private:
    FolderDescriptor(FileDescriptor folder, bool readable)
        : folder_(std::move(folder)), readable_(readable) {}

    FileDescriptor folder_;
    bool readable_;
};

}  // namespace kelvane
