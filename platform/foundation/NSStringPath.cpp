#include "platform/foundation/NSStringPath.h"

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    std::string joined;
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
