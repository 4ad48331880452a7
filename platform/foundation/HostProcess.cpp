#include "platform/foundation/HostProcess.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex& descriptionMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

HostProcessDescription& storedDescription() {
    static auto* description = new HostProcessDescription;
    return *description;
}

// The file name the process was started under (glibc keeps it for us).
std::string executableName() {
    return program_invocation_short_name;
}

}  // namespace

HostProcessDescription HostProcess::current() {
    std::lock_guard lock(descriptionMutex());
    return storedDescription();
}

void HostProcess::set(HostProcessDescription description) {
    std::lock_guard lock(descriptionMutex());
    storedDescription() = std::move(description);
}

std::string HostProcess::homeFolder() {
    {
        std::lock_guard lock(descriptionMutex());
        if (storedDescription().homeFolder) {
            return *storedDescription().homeFolder;
        }
    }
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

std::string HostProcess::bundleIdentifier() {
    {
        std::lock_guard lock(descriptionMutex());
        if (storedDescription().bundleIdentifier) {
            return *storedDescription().bundleIdentifier;
        }
    }
    return executableName();
}

std::string NSHomeDirectory() {
    return HostProcess::homeFolder();
}
