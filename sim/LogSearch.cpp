#include "sim/LogSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/FileIO.h"

namespace kelvane {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// The most that one look reads, so that a script's wait can end at its time however large the
// log is: the next look goes on from there.
constexpr std::size_t kChunksPerLook = 16;

}  // namespace

bool LogSearch::found() {
    if (found_) {
        return true;
    }
    std::expected<FileDescriptor, int> file = openRegularFile(path_, O_RDONLY);
    struct stat status {};
    if (!file || ::fstat(file->get(), &status) != 0) {
        return false;
    }
    const auto size = static_cast<uint64_t>(status.st_size);
    if (size < searchedTo_) {
        searchedTo_ = 0;
        tail_.clear();
    }
    if (::lseek(file->get(), static_cast<off_t>(searchedTo_), SEEK_SET) < 0) {
        return false;
    }
    bool seen = false;
    std::string buffer;
    for (std::size_t chunks = 0; !seen && searchedTo_ < size && chunks < kChunksPerLook; ++chunks) {
        buffer.clear();
        // A failed read ends the look; the next one reads that part again.
        if (readAll(file->get(), buffer, kChunk) != 0 || buffer.empty()) {
            break;
        }
        searchedTo_ += buffer.size();
        const std::string window = tail_ + buffer;
        seen = window.find(text_) != std::string::npos;
        const std::size_t keep = text_.empty() ? 0 : text_.size() - 1;
        tail_ = window.substr(window.size() > keep ? window.size() - keep : 0);
    }
    found_ = seen;
    return seen;
}

}  // namespace kelvane
