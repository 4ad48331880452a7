#pragma once

// Asks the loaded tweaks where their diagnostic log is, through the function `logFilePath`
// they export, for the status line.

#include <optional>
#include <string>
#include <vector>

#include "sim/TweakLoader.h"

namespace kelvane {

// The log path of the first loaded tweak that exports logFilePath, or none.
std::optional<std::string> tweakLogFilePath(const std::vector<LoadedTweak>& tweaks);

}  // namespace kelvane
