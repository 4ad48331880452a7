#pragma once

namespace kelvane {

// The diagnostic log's two exported functions. Lines go to a text file in the host's first
// application-group container, or under Documents in the home folder; each is the time of writing,
// " - ", the message and a line feed.

// Formats the message on the calling thread and hands it to the log queue, which appends it to
// the log file later; never waits for the file. "%@" takes a `const char*` (a null one reads
// "(null)"); the other printf conversions work as in printf. Bytes of the message that are not
// well-formed UTF-8 are replaced by U+FFFD, so the file stays readable as UTF-8, and its line
// breaks and backslashes are escaped (escapingLineBreaks), so that one message is one line.
// Callable from any thread.
extern "C" __attribute__((visibility("default"))) void customLog(const char* format, ...);

// The log file's path. The first call in the process settles the location and creates the log
// folder and an empty log file where needed. The string is shared and stays valid for the life of
// the process.
extern "C" __attribute__((visibility("default"))) const char* logFilePath();

}  // namespace kelvane
