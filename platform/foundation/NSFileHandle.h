#pragma once

// A handle on an open file, for writing. The file stays open until closeFile or the handle's end.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/NSError.h"

class NSFileHandle {
  public:
    // Opens an existing file for writing at its start, without truncating it; a link is
    // followed. Never creates a file: gives no handle when nothing can be opened there.
    static std::shared_ptr<NSFileHandle> fileHandleForWritingAtPath(const std::string& path);

    // Moves to the end of the file; gives the new offset.
    std::expected<uint64_t, NSError> seekToEndOfFile();

    // Writes all of the data at the current offset; a failure (a full disk, a closed handle)
    // is the result, and whatever part was written stays written.
    std::expected<void, NSError> writeData(std::string_view data);

    // Cuts the file to `offset` bytes and moves there.
    std::expected<void, NSError> truncateFileAtOffset(uint64_t offset);

    // Closes the file; later writes fail.
    void closeFile();

  private:
    NSFileHandle(FileDescriptor file, std::string path);

    FileDescriptor file_;
    std::string path_;
};
