#include "log/DiagnosticLog.h"

#include <cstdarg>
#include <memory>
#include <string>

#include "log/CustomLogFormat.h"
#include "log/LogState.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileHandle.h"
#include "platform/foundation/NSString.h"

namespace kelvane {

namespace {

// A line that a full disk cut short is taken back, so that the file holds whole lines only and
// the next line does not continue this one's fragment. The fragment ends at the handle's offset;
// it is cut only while it is still the end of the file, so that a line another process appended
// after it is never lost.
void takeBackFragment(NSFileHandle& file, uint64_t length) {
    auto fragmentEnd = file.offsetInFile();
    auto fileEnd = file.seekToEndOfFile();
    if (fragmentEnd && fileEnd && *fragmentEnd == *fileEnd && *fragmentEnd >= length) {
        (void)file.truncateFileAtOffset(*fragmentEnd - length);
    }
}

// Runs on the log queue. The time is taken now, when the line is written. Every failure loses
// this line only: the next one tries again.
void appendLine(LogState& state, const std::string& message) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // "%@ - %@\n" of the timestamp and the message, joined directly so that nothing in the
    // message is taken for a format.
    std::string line = formatter.stringFromDate(NSDate::date()) + " - " + message + "\n";
    // Only a regular file is opened, without waiting; anything else in its place drops the line.
    std::shared_ptr<NSFileHandle> file = NSFileHandle::fileHandleForWritingAtPath(state.location());
    if (!file) {
        return;
    }
    // The handle appends, so the line lands whole at the end even when another process appends
    // between this seek and the write.
    if (file->seekToEndOfFile()) {
        uint64_t written = 0;
        if (!file->writeData(line, &written) && written > 0) {
            takeBackFragment(*file, written);
        }
    }
    file->closeFile();
}

}  // namespace

extern "C" void customLog(const char* format, ...) {
    // The line belongs to the state in force now, whichever is in force when it is written.
    LogState& state = LogState::current();
    const dispatch_queue_t& queue = state.queue();
    va_list arguments;
    va_start(arguments, format);
    // One file name that is not UTF-8 would otherwise make the whole file unreadable as text.
    std::string message = replacingInvalidUTF8(customLogMessage(format, arguments));
    va_end(arguments);
    dispatch_async(queue, [&state, message = std::move(message)] { appendLine(state, message); });
}

extern "C" const char* logFilePath() {
    return LogState::current().location().c_str();
}

}  // namespace kelvane
