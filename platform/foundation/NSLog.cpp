#include "platform/foundation/NSLog.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"
#include "posix/FileIO.h"

namespace kelvane::inline platform {

namespace {

std::string timestamp() {
    const NSDate now = NSDate::date();
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // The milliseconds within the second that the formatter shows.
    const double seconds = now.timeIntervalSince1970();
    // Rounds down, so 12.3456 gives 345 and the result stays within 0 to 999, three digits.
    const auto milliseconds = static_cast<int>(std::floor((seconds - std::floor(seconds)) * 1000));
    return formatter.stringFromDate(now) + stringWithFormat(".%03d", milliseconds);
}

}  // namespace

void NSLogMessage(const std::string& message) {
    std::string line =
        stringWithFormat("%@ %@[%d:%d] %@", timestamp(), std::string(program_invocation_short_name),
                         static_cast<int>(getpid()), static_cast<int>(gettid()), message);
    // The line is never empty, since the format itself adds spaces and brackets, so back() is
    // valid.
    if (line.back() != '\n') {
        line += '\n';
    }
    (void)writeAll(STDERR_FILENO, line);
}

}  // namespace kelvane::inline platform
