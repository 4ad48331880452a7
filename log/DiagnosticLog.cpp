#include "log/DiagnosticLog.h"

#include <cstdarg>
#include <string>

#include "log/CustomLogFormat.h"
#include "log/LineBreakEscaping.h"
#include "log/LogState.h"
#include "platform/foundation/NSString.h"

namespace kelvane {

extern "C" void customLog(const char* format, ...) {
    // The line belongs to the state in force now, whichever is in force when it is written.
    LogState& state = LogState::current();
    va_list arguments;
    va_start(arguments, format);
    // One file name that is not UTF-8 would otherwise make the whole file unreadable as text, and
    // one holding a line feed would write a second line.
    std::string message =
        escapingLineBreaks(replacingInvalidUTF8(customLogMessage(format, arguments)));
    va_end(arguments);
    state.submit(message);
}

extern "C" const char* logFilePath() {
    return LogState::current().location().c_str();
}

}  // namespace kelvane
