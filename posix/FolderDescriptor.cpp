#include "posix/FolderDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "posix/DirectoryStream.h"

namespace kelvane {

namespace {

constexpr int kOpenFlags = O_DIRECTORY | O_CLOEXEC;

// The access mode that opens a folder for search alone, where the system has one.
constexpr int kSearchOnly =
#if defined(O_SEARCH)
    O_SEARCH;
#elif defined(O_PATH)
    O_PATH;
#else
    0;
#endif

}  // namespace

bool isEntryName(EntryName name) {
    const std::string_view view = name.view();
    return !view.empty() && view != "." && view != ".." && view.find('/') == std::string_view::npos;
}

std::expected<FolderDescriptor, int> FolderDescriptor::open(int at, const char* path) {
    FileDescriptor folder(::openat(at, path, O_RDONLY | kOpenFlags));
    if (folder.valid()) {
        return FolderDescriptor(std::move(folder), true);
    }
    if (errno != EACCES || kSearchOnly == 0) {
        return std::unexpected(errno);
    }
    folder.reset(::openat(at, path, kSearchOnly | kOpenFlags));
    if (!folder.valid()) {
        return std::unexpected(errno);
    }
    return FolderDescriptor(std::move(folder), false);
}

std::expected<FolderDescriptor, int> FolderDescriptor::openSubfolder(EntryName name) const {
    if (!isEntryName(name)) {
        return std::unexpected(EINVAL);
    }
    return open(folder_.get(), name.c_str());
}

bool FolderDescriptor::contains(EntryName name) const {
    return isEntryName(name) && ::faccessat(folder_.get(), name.c_str(), F_OK, 0) == 0;
}

std::expected<struct stat, int> FolderDescriptor::status(EntryName name) const {
    if (!isEntryName(name)) {
        return std::unexpected(EINVAL);
    }
    struct stat status;
    if (::fstatat(folder_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(errno);
    }
    return status;
}

int FolderDescriptor::list(const FolderBatchVisitor& visit) const {
    if (!readable_) {
        return EACCES;
    }
    // A stream of its own, over a duplicate, so that this descriptor stays open whatever the
    // stream does with its own.
    FileDescriptor duplicate(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
    if (!duplicate.valid()) {
        return errno;
    }
    auto stream = DirectoryStream::open(std::move(duplicate));
    if (!stream) {
        return stream.error();
    }
    if (const int error = stream->restart(); error != 0) {
        return error;
    }
    DirectoryBatch batch;
    for (;;) {
        auto read = stream->read(batch);
        if (!read) {
            return read.error();
        }
        if (!*read || !visit(batch.names())) {
            return 0;
        }
    }
}

}  // namespace kelvane
