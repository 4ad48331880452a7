#pragma once

// A log line holds one message: a line break inside it would let a message (a file name, say)
// write a second line that looks like one of the log's own.

#include <string>

namespace kelvane {

// The message with every character that ends a line for a reader written as a visible escape:
// line feed "\n", carriage return "\r", line tabulation "\v", form feed "\f", and the Unicode
// line ends NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR as "\u0085", "\u2028" and "\u2029". A
// backslash is doubled, "\\", so that the escapes can always be told from the same characters in
// the message and undone exactly. Expects well-formed UTF-8; text with nothing to escape, the
// usual case, is handed back as it came, without a copy.
std::string escapingLineBreaks(std::string message);

}  // namespace kelvane
