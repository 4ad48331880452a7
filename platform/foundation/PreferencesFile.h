#pragma once

// The file that holds one domain's user defaults, read as a whole and replaced as a whole.
//
// A replacement is written to a temporary file of one fixed name beside the file and renamed
// over it, so that readers see the old file or the new one, never a part, and however often a
// writer is killed at most one temporary file is ever left (the next replacement takes it over).
// Writers in every process take an exclusive lock on the folder first, so two of them never
// share the temporary file nor lose each other's changes. Only a regular file is read or
// replaced, and only up to 16 MiB; nothing ever waits on a FIFO or device in its place.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::inline platform {

class PreferencesFile {
  public:
    PreferencesFile(std::string folder, std::string name);

    // The file's bytes, through a link in its place; or the error number of why they cannot be
    // read (ENOENT when there is nothing, EINVAL or EISDIR when it is not a regular file, EFBIG
    // when it is larger than any defaults domain, 16 MiB).
    std::expected<std::string, int> read() const;

    // Replaces the file with what `change` makes of its bytes (none when there is no file yet),
    // keeping its mode and, where the process may, its owner; a new file gets mode 0600. The
    // folder is made when missing. False, with the file as it was, when `change` gives nothing
    // or more than can be read back, the file is not a regular file (a link in its place is not
    // replaced), the lock is not had within a second, or a step of the writing fails (a full
    // disk, a read-only folder).
    using Change = std::function<std::optional<std::string>(std::optional<std::string_view>)>;
    bool rewrite(const Change& change) const;

    std::string path() const;

  private:
    std::string folder_;
    std::string name_;
};

}  // namespace kelvane::inline platform
