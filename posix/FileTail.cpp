#include "posix/FileTail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix/FileIO.h"

namespace kelvane {

std::expected<std::string, int> readFileTail(const std::string& path, std::size_t limit) {
    auto file = openRegularFile(path, O_RDONLY);
    if (!file) {
        return std::unexpected(file.error());
    }
    struct stat status {};
    if (::fstat(file->get(), &status) != 0) {
        return std::unexpected(errno);
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t start = size > limit ? size - limit : 0;
    if (start > 0 && ::lseek(file->get(), static_cast<off_t>(start), SEEK_SET) < 0) {
        return std::unexpected(errno);
    }
    std::string tail;
    tail.reserve(size - start);
    if (const int error = readAll(file->get(), tail, size - start); error != 0) {
        return std::unexpected(error);
    }
    return tail;
}

}  // namespace kelvane
