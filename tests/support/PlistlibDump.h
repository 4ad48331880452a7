#pragma once

// What Python's plistlib, a property-list reader independent of this project's, reads in a file:
// one line per key of the root dictionary, sorted, as "key = value", where a string is written
// as Python's ascii() shows it, an integer in decimal, a real by its hexadecimal form, data in
// hexadecimal, a date in ISO form, and arrays and dictionaries in brackets and braces.

#include <optional>
#include <string>

namespace kelvane {

// The dump, or the reason plistlib gave for refusing the file; none when python3 is missing.
std::optional<std::string> plistlibDump(const std::string& path);

}  // namespace kelvane
