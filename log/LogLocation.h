#pragma once

// Where the log file lies: in the folder "group.zemry.varth" of the host's first application
// group's container, named after the main bundle's identifier, or, without such a container, at
// "Documents/zemryLogs.txt" in the home folder. Each is settled once per process and never changes.

#include <optional>
#include <string>

// The host's first application group, when it has a container.
struct AppGroupInfo {
    std::string path;  // the container folder
};

// Looked up once, on first use; absent when the host has no group or its first group has no
// container.
const std::optional<AppGroupInfo>& appGroupInfo();

// The log file path, settled once on first use. That first use also creates the log folder
// (reporting a failure to the system log) and an empty log file where nothing exists yet.
const std::string& logFileLocation();
