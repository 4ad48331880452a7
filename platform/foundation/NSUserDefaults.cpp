#include "platform/foundation/NSUserDefaults.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSStringPath.h"
#include "platform/foundation/PreferencesFile.h"

namespace kelvane::inline platform {

namespace {

using namespace std::chrono_literals;
using Values = std::map<std::string, int64_t>;

// The pauses before each later try of values that could not be saved, doubling: a lock that
// another writer held a moment is soon got past, and a file that cannot be written at all is
// tried eight times in about four minutes, then only at the next write or synchronize.
constexpr std::array<std::chrono::seconds, 8> kRetryPauses = {1s, 2s, 4s, 8s, 16s, 32s, 64s, 128s};

struct DefaultsState {
    // Serialises the reads and read-modify-writes of the file within the process.
    Mutex mutex;
    // By file path: the values set in this process that have not reached that file yet.
    std::map<std::string, Values> unsaved KELVANE_GUARDED_BY(mutex);
    // Whether a thread is waiting to try the unsaved values again.
    bool retrying KELVANE_GUARDED_BY(mutex) = false;
};

// Never released: a retry may still run while the process exits.
DefaultsState& state() {
    static auto& shared = leakedForProcess<DefaultsState>();
    return shared;
}

PreferencesFile preferencesFile() {
    return PreferencesFile(
        stringByAppendingPathComponent(HostProcess::homeFolder(), "Library/Preferences"),
        HostProcess::bundleIdentifier() + ".plist");
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Writes the unsaved values into the file, keeping everything else in it; they stay unsaved
// when that fails.
void save(DefaultsState& s, const PreferencesFile& file) KELVANE_REQUIRES(s.mutex) {
    auto values = s.unsaved.find(file.path());
    // The home folder is the host's: it is never made here, only the folders in it.
    if (values == s.unsaved.end() || !isFolder(HostProcess::homeFolder())) {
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

// Tries the unsaved values of the host's file again after each pause, on a thread of its own,
// until they are saved or the pauses run out.
void retryUnsaved(DefaultsState& s) {
    for (std::chrono::seconds pause : kRetryPauses) {
        std::this_thread::sleep_for(pause);
        MutexLock lock(s.mutex);
        try {
            const PreferencesFile file = preferencesFile();
            save(s, file);
            if (!s.unsaved.contains(file.path())) {
                s.retrying = false;
                return;
            }
        } catch (const std::exception&) {
            // Out of memory: this try failed like any other.
        }
    }
    MutexLock lock(s.mutex);
    s.retrying = false;
}

// Saves the unsaved values of `file`; when some stay unsaved, they are tried again later
// without anyone asking, as the platform's defaults save on their own.
void saveOrRetryLater(DefaultsState& s, const PreferencesFile& file) KELVANE_REQUIRES(s.mutex) {
    save(s, file);
    if (!s.unsaved.contains(file.path()) || s.retrying) {
        return;
    }
    try {
        std::thread([&s] { retryUnsaved(s); }).detach();
        s.retrying = true;
    } catch (const std::exception&) {
        // No thread can start, or no memory for one: the next write or synchronize tries again.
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
    // A pending value is newer than the file's, so it is returned without opening the file.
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
    saveOrRetryLater(s, file);
}

bool NSUserDefaults::synchronize() {
    DefaultsState& s = state();
    MutexLock lock(s.mutex);
    const PreferencesFile file = preferencesFile();
    saveOrRetryLater(s, file);
    return !s.unsaved.contains(file.path());
}

}  // namespace kelvane::inline platform
