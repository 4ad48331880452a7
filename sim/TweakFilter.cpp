#include "sim/TweakFilter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

std::string TweakFilter::pathFor(const std::string& libraryPath) {
    const std::size_t slash = libraryPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = libraryPath.rfind('.');
    const std::size_t baseEnd =
        dot == std::string::npos || dot <= nameStart ? libraryPath.size() : dot;
    return libraryPath.substr(0, baseEnd) + ".filter";
}

std::expected<TweakFilter, std::string> TweakFilter::read(const std::string& filterPath) {
    std::ifstream file(filterPath);
    if (!file) {
        return std::unexpected("cannot read " + filterPath + ": " + std::strerror(errno));
    }
    std::vector<std::string> identifiers;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const std::size_t last = line.find_last_not_of(" \t\r");
        identifiers.push_back(line.substr(first, last - first + 1));
    }
    if (file.bad()) {
        return std::unexpected("cannot read " + filterPath);
    }
    return TweakFilter(std::move(identifiers));
}

bool TweakFilter::matches(const std::string& bundleIdentifier) const {
    return std::find(bundleIdentifiers_.begin(), bundleIdentifiers_.end(), bundleIdentifier) !=
           bundleIdentifiers_.end();
}
