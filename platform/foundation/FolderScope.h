#pragma once

// Keeps a folder open on the calling thread while it lives. Meanwhile the file manager looks up
// a direct entry of that folder (attributes, removal) by its name alone, relative to the open
// folder, instead of walking every component of the entry's path again. A walk that lists a
// folder and then asks about each of its entries does one name lookup per entry this way.
// Results and errors are the same as by path; a folder that cannot be opened changes nothing.
// Scopes nest; each must end on the thread that began it.

#include <string>

#include "platform/foundation/FileDescriptor.h"

class FolderScope {
  public:
    explicit FolderScope(std::string folder);
    ~FolderScope();
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

    // Where a path is looked up: relative to the innermost scope's open folder when the path
    // names a direct entry of it, else as it is, relative to the working folder (AT_FDCWD).
    // `name` points into `path`.
    struct Lookup {
        int folder;
        const char* name;
    };
    static Lookup lookUp(const std::string& path);

  private:
    std::string folder_;
    FileDescriptor folderFd_;
    const FolderScope* enclosing_;
};
