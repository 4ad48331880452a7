#include "posix/FileAppend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

#include "posix/FileIO.h"

namespace kelvane {

namespace {

// Cuts off the `length` bytes just written when they still end the file; a later append of
// another process then stays.
void takeBack(int fd, std::size_t length) {
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat status {};
    if (end >= 0 && ::fstat(fd, &status) == 0 && status.st_size == end &&
        static_cast<std::size_t>(end) >= length) {
        (void)::ftruncate(fd, end - static_cast<off_t>(length));
    }
}

}  // namespace

int appendToFile(const std::string& path, std::string_view data) {
    auto file = openRegularFile(path, O_WRONLY | O_APPEND);
    if (!file) {
        return file.error();
    }
    std::size_t written = 0;
    const int error = writeAll(file->get(), data, written);
    if (error != 0 && written > 0) {
        takeBack(file->get(), written);
    }
    return error;
}

}  // namespace kelvane
