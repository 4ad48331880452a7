#include "platform/foundation/NSStringPath.h"

namespace kelvane::inline platform {

namespace {

// Whether joining needs no separator removed: the parts meet without a "/" of their own and
// neither holds a doubled one. Walks join every listed name this way, so it is kept fast.
bool joinsPlainly(std::string_view path, std::string_view component) {
    return !path.empty() && path.back() != '/' && !component.empty() && component.front() != '/' &&
           component.back() != '/' && path.find("//") == std::string_view::npos &&
           component.find("//") == std::string_view::npos;
}

}  // namespace

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    std::string joined;
    if (joinsPlainly(path, component)) {
        joined.reserve(path.size() + 1 + component.size());
        joined.append(path).append(1, '/').append(component);
        return joined;
    }
    joined.reserve(path.size() + 1 + component.size());
    auto append = [&joined](std::string_view part) {
        for (char c : part) {
            if (c == '/' && !joined.empty() && joined.back() == '/') {
                continue;
            }
            joined.push_back(c);
        }
    };
    append(path);
    if (!joined.empty() && joined.back() != '/' && !component.empty()) {
        joined.push_back('/');
    }
    append(component);
    if (joined.size() > 1 && joined.back() == '/') {
        joined.pop_back();
    }
    return joined;
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() == 1) {
        return std::string(path);
    }
    return std::string(path.substr(slash + 1));
}

}  // namespace kelvane::inline platform
