#pragma once

// Where the log file lies: in the folder "group.zemry.varth" of the host's first application
// group's container, named after the main bundle's identifier, or, without such a container, at
// "Documents/zemryLogs.txt" in the home folder. LogState runs each of these once per process.

#include <optional>
#include <string>

#include "log/LogState.h"

namespace kelvane {

// The host's first application group with its container; absent when the host has no group or
// its first group has no container.
std::optional<AppGroupInfo> lookUpAppGroup();

// The log file path for `group`. Creates the log folder (reporting a failure to the system log)
// and an empty log file where nothing exists yet.
std::string prepareLogFile(const std::optional<AppGroupInfo>& group);

}  // namespace kelvane
