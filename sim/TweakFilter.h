#pragma once

// A tweak's filter: the file beside a tweak library, with the library's base name and the
// extension ".filter" (libkelvane.so -> libkelvane.filter), naming the apps the tweak is loaded
// into. Plain UTF-8 text, one bundle identifier a line; surrounding blanks, empty lines and
// lines starting with "#" are ignored. A library without a filter is loaded into no app.

#include <expected>
#include <string>
#include <vector>

class TweakFilter {
  public:
    // The filter file of the library at `libraryPath`.
    static std::string pathFor(const std::string& libraryPath);
    // Reads a filter file; the error is a sentence for the user.
    static std::expected<TweakFilter, std::string> read(const std::string& filterPath);

    explicit TweakFilter(std::vector<std::string> bundleIdentifiers)
        : bundleIdentifiers_(std::move(bundleIdentifiers)) {}

    // Whether the filter names the app with that bundle identifier (exact, case-sensitive).
    bool matches(const std::string& bundleIdentifier) const;
    const std::vector<std::string>& bundleIdentifiers() const { return bundleIdentifiers_; }

  private:
    std::vector<std::string> bundleIdentifiers_;
};
