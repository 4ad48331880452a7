#pragma once

// A sandboxed host (SandboxTest) with the paths of its user-defaults file, for the tests of the
// defaults.

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"

namespace kelvane {

inline std::shared_ptr<NSUserDefaults> defaults() {
    return NSUserDefaults::standardUserDefaults();
}

class DefaultsSandboxTest : public SandboxTest {
  protected:
    std::string preferencesFolder() const { return inHome("Library/Preferences"); }
    std::string preferences() const { return preferencesFolder() + "/ph.telegra.Telegraph.plist"; }

    // The items beside the defaults file in its folder: temporary files left by writers.
    std::size_t itemsBesideTheFile() const {
        std::map<std::string, std::string> items = filetree::snapshot(preferencesFolder());
        return items.size() - items.count("ph.telegra.Telegraph.plist");
    }
};

}  // namespace kelvane
