#pragma once

// String services: printf-style formatting with "%@" for strings, UTF-8 repair and reading a
// text file whole.

#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

// The text formed from a printf-style format and the values that it names. "%@" takes a
// `const char*` (a null one reads "(null)") and accepts flags, width and precision as "%s" does;
// every other conversion works as in printf: flags "-+ #0", width and precision written or
// taken from "*", length modifiers hh h l ll j z t L, and d i u o x X c s p f F e E g G a A %%.
// Two deliberate differences: "%n" writes nothing anywhere (it takes its pointer argument and
// ignores it), and a width, or a precision other than a string's, beyond 65535 counts as 65535,
// so that no conversion can ask for gigabytes of padding. A conversion that is malformed or cut
// off by the end of the format (an unknown conversion character, a length modifier that does
// not fit the conversion, a positional "%1$d") is copied literally up to the character where it
// goes wrong, and no argument is taken for it; the rest of the format goes on from there.
std::string stringWithFormat(const char* format, ...);
std::string stringWithFormatArguments(const char* format, va_list arguments);

// The text with each byte that is not part of a well-formed UTF-8 sequence (overlong forms,
// surrogates and code points above U+10FFFF are not) replaced by U+FFFD.
// Well-formed text is handed back as it came, without a second copy.
std::string replacingInvalidUTF8(std::string text);

// The whole content of a regular file (links are followed) as UTF-8 text, as far as its size
// when opened; none when the file is missing, unreadable or not a regular file (a FIFO or a
// device is never waited for nor read), or its bytes are not well-formed UTF-8.
std::optional<std::string> stringWithContentsOfFile(const std::string& path);
