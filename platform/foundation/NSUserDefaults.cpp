#include "platform/foundation/NSUserDefaults.h"

#include <map>
#include <optional>
#include <string>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/PreferencesFile.h"

namespace kelvane::inline platform {

namespace {

using Values = std::map<std::string, int64_t>;

struct DefaultsState {
    // Serialises the reads and read-modify-writes of the file within the process.
    Mutex mutex;
    // By file path: the values set in this process that have not reached that file yet.
    std::map<std::string, Values> unsaved KELVANE_GUARDED_BY(mutex);
};

DefaultsState& state() {
    static auto& shared = leakedForProcess<DefaultsState>();
    return shared;
}

PreferencesFile preferencesFile() {
    return PreferencesFile(
        stringByAppendingPathComponent(HostProcess::homeFolder(), "Library/Preferences"),
        HostProcess::bundleIdentifier() + ".plist");
}

// Writes the unsaved values into the file, keeping everything else in it; they stay unsaved
// when that fails.
void save(DefaultsState& s, const PreferencesFile& file) KELVANE_REQUIRES(s.mutex) {
    auto values = s.unsaved.find(file.path());
    if (values == s.unsaved.end()) {
        return;
    }
    const bool saved =
        file.rewrite([&](std::optional<std::string_view> bytes) -> std::optional<std::string> {
            std::optional<DefaultsPropertyList> dictionary =
                DefaultsPropertyList::read(bytes.value_or(""));
            if (!dictionary) {
                return std::nullopt;
            }
            for (const auto& [key, value] : values->second) {
                if (!dictionary->setInteger(value, key)) {
                    return std::nullopt;
                }
            }
            return dictionary->binary();
        });
    if (saved) {
        s.unsaved.erase(values);
    }
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    static auto& defaults =
        leakedForProcess<std::shared_ptr<NSUserDefaults>>(std::make_shared<NSUserDefaults>());
    return defaults;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) {
    DefaultsState& s = state();
    MutexLock lock(s.mutex);
    const PreferencesFile file = preferencesFile();
    auto values = s.unsaved.find(file.path());
    if (values != s.unsaved.end()) {
        auto value = values->second.find(key);
        if (value != values->second.end()) {
            return value->second;
        }
    }
    std::expected<std::string, int> bytes = file.read();
    if (!bytes) {
        return 0;
    }
    std::optional<DefaultsPropertyList> dictionary = DefaultsPropertyList::read(*bytes);
    return dictionary ? dictionary->integerForKey(key).value_or(0) : 0;
}

void NSUserDefaults::setInteger(int64_t value, const std::string& key) {
    DefaultsState& s = state();
    MutexLock lock(s.mutex);
    const PreferencesFile file = preferencesFile();
    s.unsaved[file.path()][key] = value;
    save(s, file);
}

bool NSUserDefaults::synchronize() {
    DefaultsState& s = state();
    MutexLock lock(s.mutex);
    const PreferencesFile file = preferencesFile();
    save(s, file);
    return !s.unsaved.contains(file.path());
}

}  // namespace kelvane::inline platform
