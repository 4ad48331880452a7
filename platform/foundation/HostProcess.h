#pragma once

// The description of the host process that the platform answers from: its home folder, main
// bundle identifier, application-group entitlements and their containers. A host sets it before
// it loads tweaks; tests set it per test. Safe to read and set from any thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::inline platform {

struct HostProcessDescription {
    // The home folder; when unset, the HOME environment variable if it holds an absolute path,
    // else the user database's entry for the process's user.
    std::optional<std::string> homeFolder;
    // The main bundle's identifier; the executable's file name when unset.
    std::optional<std::string> bundleIdentifier;
    // The application-group entitlement, in entitlement order.
    std::vector<std::string> applicationGroups;
    // The container folder of each application group that has one.
    std::map<std::string, std::string> groupContainers;
};

class HostProcess {
  public:
    static HostProcessDescription current();
    static void set(HostProcessDescription description);

    static std::string homeFolder();
    static std::string bundleIdentifier();
};

}  // namespace kelvane::inline platform
