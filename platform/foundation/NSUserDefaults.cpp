#include "platform/foundation/NSUserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/DefaultsPropertyList.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/HostProcess.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringPath.h"

namespace {

// Serialises the read-modify-write of the file within the process.
std::mutex& fileMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

bool& lastWriteFailed() {
    static bool failed = false;
    return failed;
}

std::string preferencesFolder() {
    return stringByAppendingPathComponent(HostProcess::homeFolder(), "Library/Preferences");
}

std::string preferencesFile() {
    return stringByAppendingPathComponent(preferencesFolder(),
                                          HostProcess::bundleIdentifier() + ".plist");
}

// The file's bytes, or the error number of why they cannot be read (ENOENT when nothing is
// there). Opened without blocking, so a FIFO in the file's place cannot stall the caller; only a
// regular file is read.
std::expected<std::string, int> readFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return std::unexpected(errno);
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) {
        return std::unexpected(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    std::string bytes;
    if (int error = readAll(file.get(), bytes)) {
        return std::unexpected(error);
    }
    return bytes;
}

// Writes the bytes to a temporary file beside `path` and renames it into place, so a reader sees
// either the old file or the new one, never a part.
bool storeFile(const std::string& bytes, const std::string& path) {
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    bool written = file.valid() && writeAll(file.get(), bytes) == 0 && ::fsync(file.get()) == 0;
    if (file.valid() && ::close(file.release()) != 0) {
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    static auto* defaults = new std::shared_ptr<NSUserDefaults>(std::make_shared<NSUserDefaults>());
    return *defaults;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) {
    std::lock_guard lock(fileMutex());
    std::expected<std::string, int> bytes = readFile(preferencesFile());
    return DefaultsPropertyList(bytes.value_or("")).integerForKey(key).value_or(0);
}

void NSUserDefaults::setInteger(int64_t value, const std::string& key) {
    std::lock_guard lock(fileMutex());
    const std::string path = preferencesFile();
    std::expected<std::string, int> bytes = readFile(path);
    // A file that is there but cannot be read now is kept: writing in its place would lose every
    // key in it. Only a missing file starts from an empty dictionary.
    if (!bytes && bytes.error() != ENOENT) {
        lastWriteFailed() = true;
        return;
    }
    DefaultsPropertyList dictionary(bytes.value_or(""));
    dictionary.setInteger(value, key);
    std::optional<std::string> xml = dictionary.xml();
    if (!xml || !NSFileManager().createDirectoryAtPath(preferencesFolder(), true) ||
        !storeFile(*xml, path)) {
        lastWriteFailed() = true;
    }
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(fileMutex());
    bool succeeded = !lastWriteFailed();
    lastWriteFailed() = false;
    return succeeded;
}
