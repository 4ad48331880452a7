#include "sim/LogSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    bool seen = false;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        const auto size = static_cast<uint64_t>(status.st_size);
        if (size < searchedTo_) {
            searchedTo_ = 0;
            tail_.clear();
        }
        std::string buffer;
        for (std::size_t chunks = 0; !seen && searchedTo_ < size && chunks < kChunksPerLook;
             ++chunks) {
            buffer.resize(kChunk);
            const ssize_t count =
                ::pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(searchedTo_));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            buffer.resize(static_cast<std::size_t>(count));
            searchedTo_ += static_cast<uint64_t>(count);
            const std::string window = tail_ + buffer;
            seen = window.find(text_) != std::string::npos;
            const std::size_t keep = text_.empty() ? 0 : text_.size() - 1;
            tail_ = window.substr(window.size() > keep ? window.size() - keep : 0);
        }
    }
    ::close(descriptor);
    found_ = seen;
    return seen;
}

}  // namespace kelvane
