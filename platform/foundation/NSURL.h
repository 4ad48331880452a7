#pragma once

#include <string>

namespace kelvane::inline platform {

// A file URL.
class NSURL {
  public:
    static NSURL fileURLWithPath(std::string path) { return NSURL(std::move(path)); }
    const std::string& path() const { return path_; }
    bool operator==(const NSURL&) const = default;

  private:
    explicit NSURL(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace kelvane::inline platform
