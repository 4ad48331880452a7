#include "platform/foundation/NSFileHandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/FileIO.h"

namespace kelvane::inline platform {

NSFileHandle::NSFileHandle(FileDescriptor file, std::string path)
    : file_(std::move(file)), path_(std::move(path)) {}

std::shared_ptr<NSFileHandle> NSFileHandle::fileHandleForWritingAtPath(const std::string& path) {
    // O_APPEND makes finding the end and writing there one step, so no other writer's line can
    // come between them.
    auto file = openRegularFile(path, O_WRONLY | O_APPEND);
    if (!file) {
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<NSFileHandle>(new NSFileHandle(std::move(*file), path));
}

std::expected<uint64_t, NSError> NSFileHandle::seekToEndOfFile() {
    const off_t offset = ::lseek(file_.get(), 0, SEEK_END);
    if (offset < 0) {
        return std::unexpected(NSError::posix(errno, "seek to the end of", path_));
    }
    return static_cast<uint64_t>(offset);
}

std::expected<uint64_t, NSError> NSFileHandle::offsetInFile() {
    // Moving by zero bytes from the current place changes nothing and returns the offset.
    const off_t offset = ::lseek(file_.get(), 0, SEEK_CUR);
    if (offset < 0) {
        return std::unexpected(NSError::posix(errno, "find the offset in", path_));
    }
    return static_cast<uint64_t>(offset);
}

std::expected<void, NSError> NSFileHandle::writeData(std::string_view data, uint64_t* written) {
    std::size_t count = 0;
    const int error = writeAll(file_.get(), data, count);
    // Set before the error check, so a caller learns of a partial write: with 30 of 50 bytes out,
    // it gets 30 and an error.
    if (written != nullptr) {
        *written = count;
    }
    if (error != 0) {
        return std::unexpected(NSError::posix(error, "write to", path_));
    }
    return {};
}

std::expected<void, NSError> NSFileHandle::truncateFileAtOffset(uint64_t offset) {
    // ftruncate leaves the offset where it was, hence the seek. It runs only after a successful
    // cut, so errno belongs to the call that failed.
    if (::ftruncate(file_.get(), static_cast<off_t>(offset)) != 0 ||
        ::lseek(file_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        return std::unexpected(NSError::posix(errno, "truncate", path_));
    }
    return {};
}

void NSFileHandle::closeFile() {
    file_.reset();
}

}  // namespace kelvane::inline platform
