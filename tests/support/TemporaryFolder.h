#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp), named after `prefix`
// and made only for its owner, removed with its contents at the end of its scope. Shared by the
// tests and the benchmarks. When no folder can be made, the constructor throws std::system_error
// naming where it tried: nothing carries on with a folder that is not its own.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view prefix = "kelvane-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Removes every temporary folder of the process that is still in scope, for a process that
    // ends without leaving its scopes (a test's fresh process ends with std::_Exit).
    static void removeEveryFolderInScope();

    const std::string& path() const { return path_; }
    // The path of a child: path() joined with `relative`.
    std::string operator/(const std::string& relative) const;

  private:
    std::string path_;
};

}  // namespace kelvane
