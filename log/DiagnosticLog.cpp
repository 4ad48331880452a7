#include "log/DiagnosticLog.h"

#include <cstdarg>
#include <string>

#include "log/CustomLogFormat.h"
#include "log/LineBreakEscaping.h"
#include "log/LogState.h"
#include "platform/ExceptionBoundary.h"
#include "platform/foundation/NSString.h"

namespace kelvane {

namespace {

// Forms the message and hands it to the log.
void logMessage(const char* format, va_list arguments) {
    // The line belongs to the state in force now, whichever is in force when it is written.
    LogState& state = LogState::current();
    // One file name that is not UTF-8 would otherwise make the whole file unreadable as text, and
    // one holding a line feed would write a second line.
    std::string message =
        escapingLineBreaks(replacingInvalidUTF8(customLogMessage(format, arguments)));
    state.submit(message);
}

}  // namespace

// A line that cannot be formed or handed over, out of memory, is lost, as on a full disk.
extern "C" void customLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    (void)runAtBoundary([&] { logMessage(format, arguments); });
    va_end(arguments);
}

// Out of memory before the path is settled, the path is empty: nothing can be read there.
extern "C" const char* logFilePath() {
    return valueAtBoundary([] { return LogState::current().location().c_str(); }, "");
}

}  // namespace kelvane
