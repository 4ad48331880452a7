#pragma once

// The system's record of the running process's bundle: its entitlements and the containers of
// its application groups, as the host process describes them.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSURL.h"

namespace kelvane::inline platform {

// Entitlement values that are lists of strings, by entitlement key.
using LSEntitlements = std::map<std::string, std::vector<std::string>>;

// The entitlement listing the process's application-group identifiers, in order.
inline constexpr const char* kApplicationGroupsEntitlement =
    "com.apple.security.application-groups";

class LSBundleProxy {
  public:
    static std::shared_ptr<LSBundleProxy> bundleProxyForCurrentProcess();

    // The process's entitlements, or none when it has none. Every answer reflects the host
    // description at the time of asking.
    std::optional<LSEntitlements> entitlements() const;

    // The container folder of each application group that has one, or none when no group has.
    std::optional<std::map<std::string, NSURL>> groupContainerURLs() const;
};

}  // namespace kelvane::inline platform
