#pragma once

// A tweak's filter, as the device's tweak loaders read it: a property list beside the library
// with the library's base name (libkelvane.so -> libkelvane.plist), in XML or binary form,
// holding a dictionary "Filter" with an array "Bundles" of bundle identifiers and, when given,
// an array "Executables" of executable names. A tweak is loaded into an app only when every
// list the filter holds names that app (exact, case-sensitive). A library without a filter is not
// a tweak (the platform library beside the tweak, for one) and is loaded into no app.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

class TweakFilter {
  public:
    // The filter file of the library at `libraryPath`.
    static std::string pathFor(const std::string& libraryPath);
    // Reads a filter file: none when nothing is there; the error is a sentence for the user that
    // names the file.
    static std::expected<std::optional<TweakFilter>, std::string> read(
        const std::string& filterPath);

    TweakFilter(std::optional<std::vector<std::string>> bundles,
                std::optional<std::vector<std::string>> executables)
        : bundles_(std::move(bundles)), executables_(std::move(executables)) {}

    bool matches(const std::string& bundleIdentifier, const std::string& executableName) const;

  private:
    std::optional<std::vector<std::string>> bundles_;
    std::optional<std::vector<std::string>> executables_;
};

}  // namespace kelvane
