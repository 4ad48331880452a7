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
    // stat follows symbolic links, so a link to a regular file passes, while a dangling one is
    // reported with the error of looking up its target.
    if (::stat(path.c_str(), &status) != 0) {
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return path + " is not a regular file";
    }
    return std::nullopt;
}

void report(TweakLoad& load, std::string problem) {
    std::fprintf(stderr, "kelvane-sim: %s\n", problem.c_str());
    load.problems.push_back(std::move(problem));
}

}  // namespace

TweakLoad loadTweaks(const std::string& folder, const std::string& bundleIdentifier,
                     const std::string& executableName) {
    TweakLoad load;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names) {
        report(load, "no tweaks loaded: " + names.error().localizedDescription());
        return load;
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
            report(load, name + " not loaded: " + filter.error());
            continue;
        }
        if (!*filter || !(*filter)->matches(bundleIdentifier, executableName)) {
            continue;
        }
        if (auto problem = libraryProblem(library)) {
            report(load, "cannot load " + name + ": " + *problem);
            continue;
        }
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            report(load, "cannot load " + name + ": " + dlerror());
            continue;
        }
        load.loaded.push_back({name, handle});
    }
    return load;
}

}  // namespace kelvane
