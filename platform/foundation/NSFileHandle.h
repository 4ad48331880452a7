#pragma once

// A handle on an open file, for appending. The file stays open until closeFile or the handle's
// end.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "posix/FileDescriptor.h"

namespace kelvane::inline platform {

class NSFileHandle {
  public:
    // Opens an existing regular file for writing, without truncating it; a link is followed.
    // Every write lands at the end of the file, whatever else appends to it, so lines from
    // several writers never overwrite each other. Never creates a file and never waits: gives no
    // handle when there is no file, or when a FIFO, a device or a folder is there.
    static std::shared_ptr<NSFileHandle> fileHandleForWritingAtPath(const std::string& path);

    // Moves to the end of the file; gives the new offset.
    [[nodiscard]] std::expected<uint64_t, NSError> seekToEndOfFile();

    // The current offset: just past the last byte written, after a write.
    [[nodiscard]] std::expected<uint64_t, NSError> offsetInFile();

    // Writes all of the data at the end of the file. A failure (a full disk, a closed handle) is
    // the result, and whatever part was written stays written; `written`, when given, counts it.
    [[nodiscard]] std::expected<void, NSError> writeData(std::string_view data,
                                                         uint64_t* written = nullptr);

    // Cuts the file to `offset` bytes and moves there.
    [[nodiscard]] std::expected<void, NSError> truncateFileAtOffset(uint64_t offset);

    // Closes the file; later writes fail.
    void closeFile();

  private:
    NSFileHandle(FileDescriptor file, std::string path);

    FileDescriptor file_;
    std::string path_;
};

}  // namespace kelvane::inline platform
