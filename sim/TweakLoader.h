#pragma once

// The tweak loader: before the app's UI starts, it loads every library (*.so) of the tweak
// folder whose filter (TweakFilter) names the app, in order of file name, with dlopen, so that
// the libraries' initialisers run at load. A library without a matching filter is not loaded;
// a filter that cannot be read, and a library that is not a regular file or fails to load, are
// reported on standard error and skipped. Loaded libraries stay loaded for the life of the process.

#include <string>
#include <vector>

namespace kelvane {

struct LoadedTweak {
    std::string name;  // the file name, e.g. "libkelvane.so"
    void* handle = nullptr;
};

struct TweakLoad {
    std::vector<LoadedTweak> loaded;
    // What kept a tweak from loading, one sentence each in the order found, as standard error
    // says it (without the program's name).
    std::vector<std::string> problems;
};

// Loads the tweaks of `folder` for the app with that bundle identifier and executable name. A
// folder that cannot be listed is reported on standard error and loads nothing.
TweakLoad loadTweaks(const std::string& folder, const std::string& bundleIdentifier,
                     const std::string& executableName);

}  // namespace kelvane
