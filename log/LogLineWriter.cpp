#include "log/LogLineWriter.h"

#include <cmath>
#include <cstddef>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "posix/FileAppend.h"

namespace kelvane {

namespace {

// The most memory the line keeps for the next one: far more than a line with a path takes. One
// long message does not keep its memory for good.
constexpr std::size_t kKeptLineBytes = 64 * 1024;

}  // namespace

const std::string& LogLineWriter::timestampNow() {
    const NSDate now = NSDate::date();
    const double second = std::floor(now.timeIntervalSince1970());
    if (second != second_) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        timestamp_ = formatter.stringFromDate(now);
        second_ = second;
    }
    return timestamp_;
}

void LogLineWriter::writeLine(const std::string& path, std::string_view message) {
    // "%@ - %@\n" of the timestamp and the message, joined directly so that nothing in the
    // message is taken for a format.
    line_.assign(timestampNow()).append(" - ").append(message).push_back('\n');
    // One open, write and close: only a regular file is written, never waited for, and the line
    // lands whole at its end or not at all.
    (void)appendToFile(path, line_);
    if (line_.capacity() > kKeptLineBytes) {
        line_ = std::string();
    }
}

}  // namespace kelvane
