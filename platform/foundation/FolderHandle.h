#pragma once

// An open folder together with the path it was reached by. The file manager opens one once and
// then lists it, and asks about, enters and removes its entries by name relative to it, so that
// nothing renamed or swapped meanwhile anywhere on that path can redirect a call: the handle
// answers for the folder it opened, wherever that folder is now. The path only names the folder
// and its entries in log lines and error texts.
//
// The folder itself is posix/'s open folder, which the device build keeps as it is.

#include <string>
#include <string_view>

#include "posix/FolderDescriptor.h"

namespace kelvane::inline platform {

class FolderHandle {
  public:
    FolderHandle(FolderDescriptor folder, std::string path)
        : folder_(std::move(folder)), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const FolderDescriptor& folder() const { return folder_; }
    int descriptor() const { return folder_.get(); }

    // The path that an entry of this folder was reached by: the handle's path joined with the
    // name. For texts only; never passed to the system.
    std::string pathOf(std::string_view name) const;

  private:
    FolderDescriptor folder_;
    std::string path_;
};

}  // namespace kelvane::inline platform
