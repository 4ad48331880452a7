#include "platform/foundation/LSBundleProxy.h"

#include "platform/foundation/HostProcess.h"

namespace kelvane::inline platform {

std::shared_ptr<LSBundleProxy> LSBundleProxy::bundleProxyForCurrentProcess() {
    return std::make_shared<LSBundleProxy>();
}

std::optional<LSEntitlements> LSBundleProxy::entitlements() const {
    std::vector<std::string> groups = HostProcess::current().applicationGroups;
    // No groups means no entitlements at all, so a result that is present holds one key with a
    // list that is not empty.
    if (groups.empty()) {
        return std::nullopt;
    }
    return LSEntitlements{{kApplicationGroupsEntitlement, std::move(groups)}};
}

std::optional<std::map<std::string, NSURL>> LSBundleProxy::groupContainerURLs() const {
    const std::map<std::string, std::string> containers = HostProcess::current().groupContainers;
    if (containers.empty()) {
        return std::nullopt;
    }
    std::map<std::string, NSURL> urls;
    for (const auto& [group, path] : containers) {
        urls.emplace(group, NSURL::fileURLWithPath(path));
    }
    return urls;
}

}  // namespace kelvane::inline platform
