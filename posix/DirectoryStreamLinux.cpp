// Linux's reader: getdents64 fills the batch's buffer with a few thousand records at a time, and
// the names are used where the kernel put them.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/DirectoryStream.h"

namespace kelvane {

namespace {

// Each record that getdents64 fills in: inode (8 bytes), offset (8), record length (2), type (1),
// then the name, ending with a NUL.
constexpr std::size_t kRecordLengthOffset = 16;
constexpr std::size_t kTypeOffset = 18;
constexpr std::size_t kNameOffset = 19;

}  // namespace

struct DirectoryStream::Reader {
    FileDescriptor folder;
};

DirectoryStream::DirectoryStream(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}
DirectoryStream::DirectoryStream(DirectoryStream&&) noexcept = default;
DirectoryStream& DirectoryStream::operator=(DirectoryStream&&) noexcept = default;
DirectoryStream::~DirectoryStream() = default;

std::expected<DirectoryStream, int> DirectoryStream::open(FileDescriptor folder) {
    if (!folder.valid()) {
        return std::unexpected(EBADF);
    }
    return DirectoryStream(std::make_unique<Reader>(Reader{std::move(folder)}));
}

int DirectoryStream::descriptor() const {
    return reader_->folder.get();
}

std::expected<bool, int> DirectoryStream::read(DirectoryBatch& batch) {
    batch.clear();
    // A read may give only "." and "..": the next one goes on.
    while (batch.names_.empty()) {
        const long filled =
            ::syscall(SYS_getdents64, reader_->folder.get(), batch.bytes_.get(), batch.kBytes);
        if (filled < 0) {
            return std::unexpected(errno);
        }
        if (filled == 0) {
            return false;
        }
        for (long offset = 0; offset < filled;) {
            const char* record = batch.bytes_.get() + offset;
            unsigned short length;
            std::memcpy(&length, record + kRecordLengthOffset, sizeof length);
            offset += length;
            const char* name = record + kNameOffset;
            batch.keep(name, std::strlen(name), static_cast<unsigned char>(record[kTypeOffset]));
        }
    }
    return true;
}

int DirectoryStream::restart() {
    return ::lseek(reader_->folder.get(), 0, SEEK_SET) < 0 ? errno : 0;
}

}  // namespace kelvane
