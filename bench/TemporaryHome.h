#pragma once

// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp) for a host home,
// removed with everything in it at the end of its scope.

#include <string>

class TemporaryHome {
  public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    // Empty when the folder could not be created.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
