#include "tests/reliability/TreeWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

namespace kelvane {

namespace treewalker {
namespace {

std::vector<std::string> namesIn(int folder, bool& complete) {
    std::vector<std::string> names;
    const int reading = ::dup(folder);
    DIR* listing = reading >= 0 ? ::fdopendir(reading) : nullptr;
    if (listing == nullptr) {
        if (reading >= 0) {
            ::close(reading);
        }
        complete = false;
        return names;
    }
    ::rewinddir(listing);
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    if (errno != 0) {
        complete = false;
    }
    ::closedir(listing);
    return names;
}

bool walkFolder(int folder, const std::string& relative, const Visit& visit) {
    bool complete = true;
    for (const std::string& name : namesIn(folder, complete)) {
        struct stat status;
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            complete = false;
            continue;
        }
        const std::string path = relative.empty() ? name : relative + "/" + name;
        visit(folder, name.c_str(), status, path);
        if (!S_ISDIR(status.st_mode)) {
            continue;
        }
        const int child =
            ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            complete = false;
            continue;
        }
        complete = walkFolder(child, path, visit) && complete;
        ::close(child);
    }
    return complete;
}

std::string kindOf(int folder, const char* name, const struct stat& status,
                   const std::string& root) {
    if (S_ISLNK(status.st_mode)) {
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
        target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        if (target.starts_with(root)) {
            target.replace(0, root.size(), "~");
        }
        return "link -> " + target;
    }
    if (S_ISREG(status.st_mode)) {
        return "file " + std::to_string(status.st_size);
    }
    if (S_ISDIR(status.st_mode)) {
        return "folder";
    }
    if (S_ISFIFO(status.st_mode)) {
        return "fifo";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "socket";
    }
    return "other";
}

}  // namespace

bool forEach(const std::string& root, const Visit& visit) {
    const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    const bool complete = walkFolder(folder, "", visit);
    ::close(folder);
    return complete;
}

std::map<std::string, std::string> snapshot(const std::string& root,
                                            const std::set<std::string>& leftOut) {
    std::map<std::string, std::string> items;
    forEach(root, [&](int folder, const char* name, const struct stat& status,
                      const std::string& relative) {
        if (leftOut.contains(relative)) {
            return;
        }
        char mode[16];
        std::snprintf(mode, sizeof mode, " %04o", static_cast<unsigned>(status.st_mode & 07777));
        items[relative] = kindOf(folder, name, status, root) +
                          (S_ISLNK(status.st_mode) ? "" : mode) + " owner " +
                          std::to_string(status.st_uid);
    });
    return items;
}

int setImmutable(int folder, const char* name, bool immutable) {
    const int entry = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (entry < 0) {
        return errno;
    }
    int flags = 0;
    int error = 0;
    if (::ioctl(entry, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else if (((flags & FS_IMMUTABLE_FL) != 0) != immutable) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (::ioctl(entry, FS_IOC_SETFLAGS, &flags) != 0) {
            error = errno;
        }
    }
    ::close(entry);
    return error;
}

void removeTree(const std::string& root) {
    // First everything is made removable, folders before what they hold.
    forEach(root, [](int folder, const char* name, const struct stat& status, const std::string&) {
        if (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) {
            (void)setImmutable(folder, name, false);
        }
        if (S_ISDIR(status.st_mode)) {
            (void)::fchmodat(folder, name, 0700, 0);
        }
    });
    // Then each folder's entries go once the walk has left it: what a folder holds is listed
    // before it is visited, so its own removal waits for a second pass from the deepest up.
    std::vector<std::pair<std::string, bool>> entries;
    forEach(root, [&](int, const char*, const struct stat& status, const std::string& relative) {
        entries.emplace_back(relative, S_ISDIR(status.st_mode));
    });
    const int top = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        return;
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // Paths may be longer than the system takes: step down to the entry's folder.
        const std::string& relative = entry->first;
        int folder = ::dup(top);
        std::size_t start = 0;
        for (std::size_t slash;
             folder >= 0 && (slash = relative.find('/', start)) != std::string::npos;
             start = slash + 1) {
            const std::string step = relative.substr(start, slash - start);
            const int next =
                ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        if (folder >= 0) {
            (void)::unlinkat(folder, relative.c_str() + start, entry->second ? AT_REMOVEDIR : 0);
            ::close(folder);
        }
    }
    ::close(top);
    (void)::rmdir(root.c_str());
}

}  // namespace treewalker

}  // namespace kelvane
