#include "platform/foundation/NSUserDefaults.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/PreferencesFile.h"

namespace {

using Values = std::map<std::string, int64_t>;

struct DefaultsState {
    // Serialises the reads and read-modify-writes of the file within the process.
    std::mutex mutex;
    // By file path: the values set in this process that have not reached that file yet.
    std::map<std::string, Values> unsaved;
};

DefaultsState& state() {
    static auto* shared = new DefaultsState;
    return *shared;
}

PreferencesFile preferencesFile() {
    return PreferencesFile(
        stringByAppendingPathComponent(HostProcess::homeFolder(), "Library/Preferences"),
        HostProcess::bundleIdentifier() + ".plist");
}

// Writes the unsaved values into the file, keeping everything else in it; they stay unsaved
// when that fails.
void save(const PreferencesFile& file, std::map<std::string, Values>& unsaved) {
    auto values = unsaved.find(file.path());
    if (values == unsaved.end()) {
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
        unsaved.erase(values);
    }
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    static auto* defaults = new std::shared_ptr<NSUserDefaults>(std::make_shared<NSUserDefaults>());
    return *defaults;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) {
    std::lock_guard lock(state().mutex);
    const PreferencesFile file = preferencesFile();
    auto values = state().unsaved.find(file.path());
    if (values != state().unsaved.end()) {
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
    std::lock_guard lock(state().mutex);
    const PreferencesFile file = preferencesFile();
    state().unsaved[file.path()][key] = value;
    save(file, state().unsaved);
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(state().mutex);
    const PreferencesFile file = preferencesFile();
    save(file, state().unsaved);
    return !state().unsaved.contains(file.path());
}
