#pragma once

// Locating the host's "telegram-data" folder: a fixed list of candidates tried in order, the
// first at which any item exists winning. Keeps no state; callable on any thread.

#include <string>

namespace kelvane {

struct BasePathResult {
    enum class Kind { Found, NoAppGroupContainer, NoDataFolder };

    static BasePathResult found(std::string path) { return {Kind::Found, std::move(path)}; }
    static BasePathResult noAppGroupContainer() { return {Kind::NoAppGroupContainer, {}}; }
    static BasePathResult noDataFolder() { return {Kind::NoDataFolder, {}}; }

    Kind kind;
    std::string path;  // set when found

    bool operator==(const BasePathResult&) const = default;
};

BasePathResult findBasePath();

}  // namespace kelvane
