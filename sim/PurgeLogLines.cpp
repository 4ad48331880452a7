#include "sim/PurgeLogLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kelvane {

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kChunksPerRead = 16;
// A log line: the timestamp, " - ", the message.
constexpr std::string_view kSeparator = " - ";
// The most of a line that is kept while its end has not come.
constexpr std::size_t kLongestLine = 64 * 1024;

}  // namespace

uint64_t fileSize(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
               ? static_cast<uint64_t>(status.st_size)
               : 0;
}

bool PurgeLogLines::read() {
    const int file = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        return false;
    }
    struct stat status {};
    bool grew = false;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string buffer;
        for (std::size_t chunks = 0;
             offset_ < static_cast<uint64_t>(status.st_size) && chunks < kChunksPerRead; ++chunks) {
            buffer.resize(kChunk);
            const ssize_t count =
                ::pread(file, buffer.data(), buffer.size(), static_cast<off_t>(offset_));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            grew = true;
            offset_ += static_cast<uint64_t>(count);
            std::string_view bytes(buffer.data(), static_cast<std::size_t>(count));
            for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
                 end = bytes.find('\n')) {
                if (partial_.empty()) {
                    take(bytes.substr(0, end));
                } else {
                    partial_.append(bytes.substr(0, end));
                    take(partial_);
                    partial_.clear();
                }
                bytes.remove_prefix(end + 1);
            }
            // Only a line's start tells what it is: the rest of a long one is not kept.
            partial_.append(
                bytes.substr(0, kLongestLine - std::min(kLongestLine, partial_.size())));
        }
    }
    ::close(file);
    return grew;
}

void PurgeLogLines::take(std::string_view line) {
    const std::size_t separator = line.find(kSeparator);
    if (separator == std::string_view::npos) {
        return;
    }
    const std::string_view message = line.substr(separator + kSeparator.size());
    if (message.starts_with("Deleted: ")) {
        ++deleted_;
    } else if (message.starts_with("Failed to delete ") ||
               message.starts_with("Failed to read media folder: ") ||
               message.starts_with("[ERROR] ")) {
        ++failures_;
        if (!firstFailure_) {
            firstFailure_ = std::string(message);
        }
    }
}

}  // namespace kelvane
