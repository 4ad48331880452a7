#pragma once

#include <string>
#include <string_view>

namespace kelvane::inline platform {

// Joins a path component onto a path: one "/" between the parts, never doubled, no trailing
// separator. A component holding inner separators ("Documents/telegram-data") is appended as it is.
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);

// The last component of a path.
std::string lastPathComponent(std::string_view path);

}  // namespace kelvane::inline platform
