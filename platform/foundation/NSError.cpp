#include "platform/foundation/NSError.h"

#include <cstring>

namespace kelvane::inline platform {

NSError::NSError(int code, std::string description)
    : code_(code), description_(std::move(description)) {}

NSError NSError::posix(int errorNumber, std::string_view action, std::string_view path) {
    std::string description = "Could not ";
    description.append(action);
    description.append(" \u201C");
    description.append(path);
    description.append("\u201D: ");
    description.append(std::strerror(errorNumber));
    description.append(".");
    return NSError(errorNumber, std::move(description));
}

}  // namespace kelvane::inline platform
