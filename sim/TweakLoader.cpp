#include "sim/TweakLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "sim/TweakFilter.h"

namespace kelvane {

namespace {

// Why the library at `path` cannot be handed to dlopen: the loader reads it as it opens it, so a
// FIFO or a device there would stall the app's start. None when it is a regular file.
std::optional<std::string> libraryProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return path + " is not a regular file";
    }
    return std::nullopt;
}

}  // namespace

std::vector<LoadedTweak> loadTweaks(const std::string& folder, const std::string& bundleIdentifier,
                                    const std::string& executableName) {
    std::vector<LoadedTweak> loaded;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names) {
        std::fprintf(stderr, "kelvane-sim: no tweaks loaded: %s\n",
                     names.error().localizedDescription().c_str());
        return loaded;
    }
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
        if (!name.ends_with(".so")) {
            continue;
        }
        const std::string library = stringByAppendingPathComponent(folder, name);
        const std::string filterPath = TweakFilter::pathFor(library);
        auto filter = TweakFilter::read(filterPath);
        if (!filter) {
            std::fprintf(stderr, "kelvane-sim: %s not loaded: %s\n", name.c_str(),
                         filter.error().c_str());
            continue;
        }
        if (!*filter || !(*filter)->matches(bundleIdentifier, executableName)) {
            continue;
        }
        if (auto problem = libraryProblem(library)) {
            std::fprintf(stderr, "kelvane-sim: cannot load %s: %s\n", name.c_str(),
                         problem->c_str());
            continue;
        }
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "kelvane-sim: cannot load %s: %s\n", name.c_str(), dlerror());
            continue;
        }
        loaded.push_back({name, handle});
    }
    return loaded;
}

}  // namespace kelvane
