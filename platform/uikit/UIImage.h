#pragma once

// An image. The stand-in draws nothing, so an image is known by its name alone.

#include <memory>
#include <string>

namespace kelvane::inline platform {

class UIImage {
  public:
    // The system symbol image of that name; nullptr for an empty name.
    static std::shared_ptr<UIImage> systemImageNamed(const std::string& name);

    const std::string& name() const { return name_; }

    explicit UIImage(std::string name);

  private:
    std::string name_;
};

}  // namespace kelvane::inline platform
