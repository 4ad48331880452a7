#include "sim/TweakLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"
#include "sim/TweakFilter.h"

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
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "kelvane-sim: cannot load %s: %s\n", name.c_str(), dlerror());
            continue;
        }
        loaded.push_back({name, handle});
    }
    return loaded;
}
