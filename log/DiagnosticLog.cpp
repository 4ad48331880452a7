#include "log/DiagnosticLog.h"

#include <cstdarg>
#include <string>

#include "log/CustomLogFormat.h"
#include "log/LineBreakEscaping.h"
#include "log/LogState.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"
#include "posix/FileAppend.h"

namespace kelvane {

namespace {

// Runs on the log queue. The time is taken now, when the line is written. Every failure loses
// this line only: the next one tries again.
void appendLine(LogState& state, const std::string& message) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    // "%@ - %@\n" of the timestamp and the message, joined directly so that nothing in the
    // message is taken for a format.
    const std::string line = formatter.stringFromDate(NSDate::date()) + " - " + message + "\n";
    // One open, write and close: only a regular file is written, never waited for, and the line
    // lands whole at its end or not at all.
    (void)appendToFile(state.location(), line);
}

}  // namespace

extern "C" void customLog(const char* format, ...) {
    // The line belongs to the state in force now, whichever is in force when it is written.
    LogState& state = LogState::current();
    const dispatch_queue_t& queue = state.queue();
    va_list arguments;
    va_start(arguments, format);
    // One file name that is not UTF-8 would otherwise make the whole file unreadable as text, and
    // one holding a line feed would write a second line.
    std::string message =
        escapingLineBreaks(replacingInvalidUTF8(customLogMessage(format, arguments)));
    va_end(arguments);
    dispatch_async(queue, [&state, message = std::move(message)] { appendLine(state, message); });
}

extern "C" const char* logFilePath() {
    return LogState::current().location().c_str();
}

}  // namespace kelvane
