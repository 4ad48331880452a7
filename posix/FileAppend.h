#pragma once

// Appending to an existing regular file with one open, write and close, never waiting, as the
// diagnostic log writes each of its lines.

#include <string>
#include <string_view>

namespace kelvane {

// Appends all of `data` to the end of the existing regular file at `path` (links are followed)
// and closes it again. The file is opened with O_APPEND, so the data lands whole at the end
// whatever else appends to the file meanwhile, and with O_NONBLOCK, so a FIFO there never makes
// the call wait; nothing is created, and nothing but a regular file is written. Gives 0, or the
// error number: ENOENT when there is no file, EINVAL or EISDIR when something else is there, or
// the write's own error (ENOSPC, EFBIG). A write that stops part way is taken back while it is
// still the end of the file, so that the file holds whole appends only.
int appendToFile(const std::string& path, std::string_view data);

}  // namespace kelvane
