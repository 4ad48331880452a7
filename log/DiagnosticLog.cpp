#include "log/DiagnosticLog.h"

#include <cstdarg>
#include <memory>
#include <string>

#include "log/LogLocation.h"
#include "log/LogQueue.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileHandle.h"
#include "platform/foundation/NSString.h"

namespace {

// Runs on the log queue. The time is taken now, when the line is written. Every failure loses
// this line only: the next one tries again.
void appendLine(const std::string& message) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // "%@ - %@\n" of the timestamp and the message, joined directly so that nothing in the
    // message is taken for a format.
    std::string line = formatter.stringFromDate(NSDate::date()) + " - " + message + "\n";
    std::shared_ptr<NSFileHandle> file =
        NSFileHandle::fileHandleForWritingAtPath(logFileLocation());
    if (!file) {
        return;
    }
    // Without the end of the file the line would overwrite earlier lines, so it is dropped.
    if (auto end = file->seekToEndOfFile()) {
        // A line that a full disk cut short is taken back, so that the file holds whole lines
        // only and the next line does not continue this one's fragment.
        if (!file->writeData(line)) {
            (void)file->truncateFileAtOffset(*end);
        }
    }
    file->closeFile();
}

}  // namespace

extern "C" void customLog(const char* format, ...) {
    const dispatch_queue_t& queue = logQueue();
    va_list arguments;
    va_start(arguments, format);
    // One file name that is not UTF-8 would otherwise make the whole file unreadable as text.
    std::string message = replacingInvalidUTF8(stringWithFormatArguments(format, arguments));
    va_end(arguments);
    dispatch_async(queue, [message = std::move(message)] { appendLine(message); });
}

extern "C" const char* logFilePath() {
    return logFileLocation().c_str();
}
