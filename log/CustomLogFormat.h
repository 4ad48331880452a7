#pragma once

// customLog's format: printf's, with "%@" for a C string. This is the exported function's own
// contract, so the log carries the formatting that implements it.

#include <cstdarg>
#include <string>

namespace kelvane {

// The text formed from a printf-style format and the values that it names. "%@" takes a
// `const char*` (a null one reads "(null)") and accepts flags, width and precision as "%s" does;
// every other conversion works as in printf: flags "-+ #0", width and precision written or
// taken from "*", length modifiers hh h l ll j z t L, and d i u o x X c s p f F e E g G a A %%.
// Two deliberate differences: "%n" writes nothing anywhere (it takes its pointer argument and
// ignores it), and a width, or a precision other than a string's, beyond 65535 counts as 65535,
// so that no conversion can ask for gigabytes of padding. A conversion that is malformed or cut
// off by the end of the format (an unknown conversion character, a length modifier that does
// not fit the conversion, a positional "%1$d") is copied literally up to the character where it
// goes wrong, and no argument is taken for it; the rest of the format goes on from there. A null
// format gives no text.
std::string customLogMessage(const char* format, va_list arguments);

}  // namespace kelvane
