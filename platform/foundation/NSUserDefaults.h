#pragma once

// The host's standard user defaults: integers per key, persisted as a property list at
// Library/Preferences/<bundle identifier>.plist under the home folder. Every read sees the file
// as it is; every write rewrites it atomically, keeping each key it did not write. Safe from any
// thread.

#include <cstdint>
#include <memory>
#include <string>

class NSUserDefaults {
  public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();

    // The stored integer, or 0 when nothing is stored (also when the file is missing, empty,
    // corrupt or unreadable).
    int64_t integerForKey(const std::string& key);

    void setInteger(int64_t value, const std::string& key);

    // Whether every write since the last call reached the file.
    [[nodiscard]] bool synchronize();
};
