#include "platform/foundation/NSUserDefaults.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/HostProcess.h"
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

// Owns a plist node.
struct Plist {
    plist_t node = nullptr;
    Plist() = default;
    explicit Plist(plist_t owned) : node(owned) {}
    ~Plist() {
        if (node != nullptr) {
            plist_free(node);
        }
    }
    Plist(const Plist&) = delete;
    Plist& operator=(const Plist&) = delete;
};

// The file's bytes, or none when it cannot be read.
std::optional<std::string> readFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// The stored dictionary; an empty one when the file is missing, empty, unreadable or corrupt.
plist_t loadDictionary(const std::string& path) {
    std::optional<std::string> bytes = readFile(path);
    plist_t root = nullptr;
    if (bytes && !bytes->empty() && bytes->size() <= UINT32_MAX) {
        plist_from_memory(bytes->data(), static_cast<uint32_t>(bytes->size()), &root);
    }
    if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        root = nullptr;
    }
    return root != nullptr ? root : plist_new_dict();
}

std::optional<int64_t> integerOf(plist_t item) {
    switch (plist_get_node_type(item)) {
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(item, &value);
            return static_cast<int64_t>(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(item, &value);
            return static_cast<int64_t>(value);
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(item, &value);
            return value != 0 ? 1 : 0;
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(item, &text);
            int64_t value = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
            std::free(text);
            return value;
        }
        default:
            return std::nullopt;
    }
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes the dictionary to a temporary file beside `path` and renames it into place, so a
// reader sees either the old file or the new one, never a part.
bool storeDictionary(plist_t dictionary, const std::string& path) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dictionary, &xml, &length);
    if (xml == nullptr) {
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    bool written = file.valid() && writeAll(file.get(), xml, length) && ::fsync(file.get()) == 0;
    plist_to_xml_free(xml);
    if (file.valid() && ::close(file.release()) != 0) {
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

bool makeFolders(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string prefix = path.substr(0, end);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    static auto* defaults = new std::shared_ptr<NSUserDefaults>(std::make_shared<NSUserDefaults>());
    return *defaults;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) {
    std::lock_guard lock(fileMutex());
    Plist dictionary(loadDictionary(preferencesFile()));
    plist_t item = plist_dict_get_item(dictionary.node, key.c_str());
    return item != nullptr ? integerOf(item).value_or(0) : 0;
}

void NSUserDefaults::setInteger(int64_t value, const std::string& key) {
    std::lock_guard lock(fileMutex());
    const std::string path = preferencesFile();
    Plist dictionary(loadDictionary(path));
    plist_dict_set_item(dictionary.node, key.c_str(), plist_new_uint(static_cast<uint64_t>(value)));
    bool stored = makeFolders(preferencesFolder()) && storeDictionary(dictionary.node, path);
    if (!stored) {
        lastWriteFailed() = true;
    }
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(fileMutex());
    bool succeeded = !lastWriteFailed();
    lastWriteFailed() = false;
    return succeeded;
}
