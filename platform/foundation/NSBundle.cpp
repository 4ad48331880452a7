#include "platform/foundation/NSBundle.h"

#include "platform/LeakedForProcess.h"
#include "platform/foundation/HostProcess.h"

namespace kelvane::inline platform {

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
    static auto& bundle = leakedForProcess<std::shared_ptr<NSBundle>>(std::make_shared<NSBundle>());
    return bundle;
}

std::string NSBundle::bundleIdentifier() const {
    return HostProcess::bundleIdentifier();
}

}  // namespace kelvane::inline platform
