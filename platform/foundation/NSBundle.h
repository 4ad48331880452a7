#pragma once

#include <memory>
#include <string>

namespace kelvane::inline platform {

class NSBundle {
  public:
    static std::shared_ptr<NSBundle> mainBundle();

    // The host's identifier string.
    std::string bundleIdentifier() const;
};

}  // namespace kelvane::inline platform
