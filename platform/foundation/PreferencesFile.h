#pragma once

// The file that holds one domain's user defaults, read as a whole and replaced as a whole.
//
// A replacement is written to a temporary file beside the file and renamed over it, so that
// readers see the old file or the new one, never a part. The new file keeps the owner, the mode
// and the extended attributes of the one it replaces; when it cannot keep all of them, the file
// is not replaced. Writers in every process first take a record lock (fcntl) on the file itself,
// which stays with the process that took it: a child the host forks meanwhile never holds it.
// Threads of one process, which share its record locks, take a mutex first. The temporary file
// has one fixed name, so however often a writer is killed at most one is ever left (the next
// replacement takes it over); only when something that is not a file takes that name does a
// writer use a name of its own. Only a regular file is read or replaced, and only up to 16 MiB;
// nothing ever waits on a FIFO or device in its place.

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
    // keeping its owner, mode and extended attributes; a new file gets mode 0600. The folder is
    // made when missing. False, with the file as it was, when `change` gives nothing or more
    // than can be read back, the file is not a regular file (a link in its place is not
    // replaced) or is one this process may not write, the new file cannot be given the old
    // one's owner, mode or attributes, the lock is not had within a second, or a step of the
    // writing fails (a full disk, a read-only folder, the process's file size limit).
    using Change = std::function<std::optional<std::string>(std::optional<std::string_view>)>;
    bool rewrite(const Change& change) const;

    std::string path() const;

  private:
    std::string folder_;
    std::string name_;
};

}  // namespace kelvane::inline platform
