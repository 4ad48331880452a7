#include "sim/TweakLogPath.h"

#include <dlfcn.h>

namespace kelvane {

std::optional<std::string> tweakLogFilePath(const std::vector<LoadedTweak>& tweaks) {
    using LogFilePath = const char* (*)();
    for (const LoadedTweak& tweak : tweaks) {
        auto logFilePath = reinterpret_cast<LogFilePath>(dlsym(tweak.handle, "logFilePath"));
        if (logFilePath == nullptr) {
            continue;
        }
        if (const char* path = logFilePath()) {
            return std::string(path);
        }
    }
    return std::nullopt;
}

}  // namespace kelvane
