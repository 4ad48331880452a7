#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with its contents at the end of
// its scope.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of a child: path() joined with `relative`.
    std::string operator/(const std::string& relative) const;

  private:
    std::string path_;
};
