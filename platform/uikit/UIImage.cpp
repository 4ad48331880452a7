#include "platform/uikit/UIImage.h"

#include <utility>

namespace kelvane::inline platform {

UIImage::UIImage(std::string name) : name_(std::move(name)) {}

std::shared_ptr<UIImage> UIImage::systemImageNamed(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    return std::make_shared<UIImage>(name);
}

}  // namespace kelvane::inline platform
