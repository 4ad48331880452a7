#pragma once

// How the messenger app lays out its data, which the library and the stand-in app both read: the
// places where its data folder may lie, in the order they are tried, the folders of its accounts,
// and the names of its cached cloud media. Plain constants; nothing here touches a file.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvane {

// The data folder's candidates under the home folder, in the order they are tried. The letter
// case of the middle folder differs between app versions, so each spelling is tried as written.
inline constexpr std::array<const char*, 4> kHomeCandidates = {
    "Documents/telegram-data",
    "Documents/AppGroup/telegram-data",
    "Documents/appgroup/telegram-data",
    "Documents/appGroup/telegram-data",
};

// The last candidate: the data folder in the container of the application group whose
// identifier is this prefix followed by the app's bundle identifier.
inline constexpr std::string_view kGroupIdentifierPrefix = "group.";
inline constexpr std::string_view kDataFolderName = "telegram-data";

inline constexpr std::string_view kAccountFolderPrefix = "account-";

// An account's cached media lie flat in this folder of this folder of the account folder.
inline constexpr const char* kPostboxFolderName = "postbox";
inline constexpr const char* kMediaFolderName = "media";

// Name prefixes of cached cloud media, in the order they are tested.
inline constexpr std::array<std::string_view, 3> kPurgeablePrefixes = {
    "telegram-cloud-document",
    "telegram-cloud-document-size",
    "telegram-cloud-photo-size",
};

// The index in kPurgeablePrefixes of the first prefix that a media entry's name begins with
// (a case-sensitive prefix test), or none when the entry is not purgeable.
constexpr std::optional<std::size_t> purgeablePrefix(std::string_view name) {
    for (std::size_t index = 0; index < kPurgeablePrefixes.size(); ++index) {
        if (name.starts_with(kPurgeablePrefixes[index])) {
            return index;
        }
    }
    return std::nullopt;
}

// Whether a media entry's name makes it a purgeable file.
constexpr bool isPurgeable(std::string_view name) {
    return purgeablePrefix(name).has_value();
}

}  // namespace kelvane
