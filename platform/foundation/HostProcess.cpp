#include "platform/foundation/HostProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/foundation/NSPathUtilities.h"

namespace kelvane::inline platform {

namespace {

// The description in force, and the mutex that guards it; hosts and tweaks may still ask while
// the process exits.
struct StoredDescription {
    Mutex mutex;
    HostProcessDescription description KELVANE_GUARDED_BY(mutex);
};

StoredDescription& stored() {
    static auto& description = leakedForProcess<StoredDescription>();
    return description;
}

// Below this path nothing exists and nothing can be created, whoever asks: it is not a folder.
constexpr const char* kNoHomeFolder = "/dev/null";

bool isAbsolute(const std::string& path) {
    return path.starts_with('/');
}

// The home folder that the user database gives for the process's user, if any.
std::optional<std::string> userDatabaseHome() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    constexpr std::size_t kLargestBuffer = 1 << 20;
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr) {
            return std::nullopt;
        }
        return std::string(found->pw_dir);
    }
}

// The file name the process was started under (glibc keeps it for us).
std::string executableName() {
    return program_invocation_short_name;
}

}  // namespace

HostProcessDescription HostProcess::current() {
    StoredDescription& s = stored();
    MutexLock lock(s.mutex);
    return s.description;
}

void HostProcess::set(HostProcessDescription description) {
    StoredDescription& s = stored();
    MutexLock lock(s.mutex);
    s.description = std::move(description);
}

std::string HostProcess::homeFolder() {
    std::optional<std::string> home;
    {
        StoredDescription& s = stored();
        MutexLock lock(s.mutex);
        home = s.description.homeFolder;
    }
    if (!home) {
        const char* environment = std::getenv("HOME");
        if (environment != nullptr && isAbsolute(environment)) {
            home = environment;
        } else {
            home = userDatabaseHome();
        }
    }
    // A relative home would place everything under whatever the working folder is.
    return home && isAbsolute(*home) ? *home : kNoHomeFolder;
}

std::string HostProcess::bundleIdentifier() {
    {
        StoredDescription& s = stored();
        MutexLock lock(s.mutex);
        if (s.description.bundleIdentifier) {
            return *s.description.bundleIdentifier;
        }
    }
    return executableName();
}

std::string NSHomeDirectory() {
    return HostProcess::homeFolder();
}

}  // namespace kelvane::inline platform
