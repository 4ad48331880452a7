// The portable reader: the system's directory stream over the folder's descriptor (fdopendir),
// read entry by entry (readdir) and copied into the batch, since readdir may reuse its buffer for
// the next entry.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "posix/DirectoryStream.h"

namespace kelvane {

namespace {

// The longest name an entry can carry, with its NUL: a batch is full once less is left.
constexpr std::size_t kLongestName = sizeof(dirent::d_name);
static_assert(kLongestName > 255, "d_name holds the name itself");

}  // namespace

struct DirectoryStream::Reader {
    explicit Reader(DIR* opened) : stream(opened) {}
    ~Reader() {
        if (stream != nullptr) {
            ::closedir(stream);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    DIR* stream;  // owns the folder's descriptor
};

DirectoryStream::DirectoryStream(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}
DirectoryStream::DirectoryStream(DirectoryStream&&) noexcept = default;
DirectoryStream& DirectoryStream::operator=(DirectoryStream&&) noexcept = default;
DirectoryStream::~DirectoryStream() = default;

std::expected<DirectoryStream, int> DirectoryStream::open(FileDescriptor folder) {
    if (!folder.valid()) {
        return std::unexpected(EBADF);
    }
    // The reader first: once the stream is made, nothing may fail before the reader owns it.
    auto reader = std::make_unique<Reader>(nullptr);
    reader->stream = ::fdopendir(folder.get());
    if (reader->stream == nullptr) {
        return std::unexpected(errno);
    }
    // The stream closes the descriptor from here on.
    (void)folder.release();
    return DirectoryStream(std::move(reader));
}

int DirectoryStream::descriptor() const {
    return ::dirfd(reader_->stream);
}

std::expected<bool, int> DirectoryStream::read(DirectoryBatch& batch) {
    batch.clear();
    while (batch.kBytes - batch.used_ >= kLongestName) {
        errno = 0;
        const dirent* entry = ::readdir(reader_->stream);
        if (entry == nullptr) {
            if (errno != 0) {
                return std::unexpected(errno);
            }
            break;
        }
        batch.add(entry->d_name, std::strlen(entry->d_name), entry->d_type);
    }
    if (!batch.names_.empty()) {
        return true;
    }
    // The end of a folder removed meanwhile, which has no links left: its listing fails, as
    // Linux's does, rather than end as if the folder were empty.
    struct stat status;
    if (::fstat(::dirfd(reader_->stream), &status) != 0) {
        return std::unexpected(errno);
    }
    if (status.st_nlink == 0) {
        return std::unexpected(ENOENT);
    }
    return false;
}

int DirectoryStream::restart() {
    ::rewinddir(reader_->stream);
    return 0;
}

}  // namespace kelvane
