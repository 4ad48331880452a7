#include "sim/PurgeLogLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "posix/FileIO.h"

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
    std::expected<FileDescriptor, int> file = openRegularFile(path_, O_RDONLY);
    struct stat status {};
    if (!file || ::fstat(file->get(), &status) != 0 ||
        ::lseek(file->get(), static_cast<off_t>(offset_), SEEK_SET) < 0) {
        return false;
    }
    bool grew = false;
    std::string buffer;
    for (std::size_t chunks = 0;
         offset_ < static_cast<uint64_t>(status.st_size) && chunks < kChunksPerRead; ++chunks) {
        buffer.clear();
        // A failed read ends this one; the next one reads that part again.
        if (readAll(file->get(), buffer, kChunk) != 0 || buffer.empty()) {
            break;
        }
        grew = true;
        offset_ += buffer.size();
        std::string_view bytes(buffer);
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
        partial_.append(bytes.substr(0, kLongestLine - std::min(kLongestLine, partial_.size())));
    }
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
