#pragma once

// What the app's cache holds now, for the status lines: each account's media total, entry count
// and cached cloud media, found the way the app's data is laid out (Documents/telegram-data and
// its variants in the home folder, else telegram-data in the container of the group
// "group.<bundle id>"). Reads the file system: never called on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/HostProcess.h"

namespace kelvane {

struct AccountMedia {
    std::string account;  // the account folder's name
    uint64_t totalBytes = 0;
    std::size_t entries = 0;
    // The entries whose names mark them as cached cloud media, which a purge removes.
    uint64_t purgeableBytes = 0;
    std::size_t purgeableEntries = 0;
    bool operator==(const AccountMedia&) const = default;
};

struct MediaTotals {
    // The telegram-data folder, or none when the app has none.
    std::optional<std::string> basePath;
    // The accounts with a media folder that can be listed, in the order the base path lists
    // them: the first is the one the settings screen's size report measures.
    std::vector<AccountMedia> accounts;
    bool operator==(const MediaTotals&) const = default;
};

MediaTotals measureMediaTotals(const HostProcessDescription& host);

}  // namespace kelvane
