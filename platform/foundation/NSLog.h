#pragma once

// The system log: one line on standard error, "2026-12-22 15:24:13.123 <process>[<pid>:<tid>]
// <message>", written with a single write so that lines of different threads never mix. The
// message is formed as stringWithFormat forms it; a line feed ends it unless it ends in one.

#include <string>
#include <type_traits>

#include "platform/foundation/NSString.h"

namespace kelvane::inline platform {

// Writes one line of the system log with `message` as it is.
void NSLogMessage(const std::string& message);

template <typename... Values>
void NSLog(NSStringFormat<std::type_identity_t<Values>...> format, const Values&... values) {
    NSLogMessage(stringWithFormatArguments(format.view(), {NSFormatArgument(values)...}));
}

}  // namespace kelvane::inline platform
