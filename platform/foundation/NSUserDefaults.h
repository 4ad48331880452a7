#pragma once

// The host's standard user defaults: integers per key, persisted as a binary property list at
// Library/Preferences/<bundle identifier>.plist under the home folder. Every read sees the file
// as it is, except for the values this process set that have not reached it yet, which reads
// see instead. Every write rewrites the file atomically, keeping each key it did not write with
// its exact type and value, and the file's owner, mode and extended attributes; a file that
// cannot be read completely and exactly, or replaced keeping all of that, is never rewritten
// (PreferencesFile). Safe from any thread and from several processes at once.

#include <cstdint>
#include <memory>
#include <string>

namespace kelvane::inline platform {

class NSUserDefaults {
  public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();

    // The integer set in this process that has not reached the file yet, else the stored one,
    // else 0 (also when the file is missing, empty, corrupt or unreadable).
    int64_t integerForKey(const std::string& key);

    // Sets the value for this process at once and writes it to the file. When the write fails
    // (the file cannot be read exactly or replaced as it was, another writer holds it, a
    // read-only or full disk) the value stays in memory and is tried again later without anyone
    // asking, after pauses that double from 1 s, eight times in about four minutes, and at each
    // later write or `synchronize`.
    void setInteger(int64_t value, const std::string& key);

    // Writes the values that have not reached the file yet; whether every value set in this
    // process is now stored in it.
    [[nodiscard]] bool synchronize();
};

}  // namespace kelvane::inline platform
