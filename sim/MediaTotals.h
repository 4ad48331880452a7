#pragma once

// What the app's cache holds now, for the status line: each account's media total and entry
// count, found the way the app's data is laid out (Documents/telegram-data and its variants in
// the home folder, else telegram-data in the container of the group "group.<bundle id>").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/HostProcess.h"

struct AccountMedia {
    std::string account;  // the account folder's name
    uint64_t totalBytes = 0;
    std::size_t entries = 0;
};

struct MediaTotals {
    // The telegram-data folder, or none when the app has none.
    std::optional<std::string> basePath;
    // The accounts with a media folder that can be listed, by name.
    std::vector<AccountMedia> accounts;
};

MediaTotals measureMediaTotals(const HostProcessDescription& host);
