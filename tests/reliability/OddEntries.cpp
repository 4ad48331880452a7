#include "tests/reliability/OddEntries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/MediaWalk.h"
#include "tests/support/FileTree.h"

namespace kelvane {

namespace oddentries {

// The path needs a slash: without one, rfind gives npos and the folder would be made at the path
// itself.
void makeFifo(const std::string& path) {
    filetree::makeFolder(path.substr(0, path.rfind('/')));
    if (::mkfifo(path.c_str(), 0644) != 0) {
        ADD_FAILURE() << "cannot create the FIFO " << path;
    }
}

void makeDeepFolder(const std::string& path, int depth) {
    filetree::makeFolder(path);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only the current level stays open, so depth costs no descriptors. A failed step leaves -1,
    // which ends the loop and fails the leaf check.
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        int child = -1;
        if (::mkdirat(fd, "d", 0755) == 0) {
            child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        ::close(fd);
        fd = child;
    }
    int leaf = fd >= 0 ? ::openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (leaf < 0) {
        ADD_FAILURE() << "cannot build " << depth << " folders below " << path;
    } else {
        ::close(leaf);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

void makeWideFolder(const std::string& path, int width) {
    filetree::makeFolder(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int made = 0;
    // A failure breaks out before the increment, so a count short of the width means failure.
    for (; fd >= 0 && made < width; ++made) {
        const std::string folder = "f" + std::to_string(made);
        const std::string leaf = folder + "/leaf";
        const int file = ::mkdirat(fd, folder.c_str(), 0755) == 0
                             ? ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)
                             : -1;
        if (file < 0) {
            break;
        }
        ::close(file);
    }
    if (made < width) {
        ADD_FAILURE() << "cannot build " << width << " folders in " << path;
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

std::vector<std::string> badNames(const std::string& prefix) {
    std::vector<std::string> names = {
        prefix + "-line\nfeed",           prefix + "\n",
        prefix + "-\xff\xfe-not-utf8",    prefix + "-cut-\xe2\x82",
        prefix + "-%s%n%@%99999999d",     prefix + "- leading and trailing spaces ",
        prefix + "-\x01\x1b[31m-control",
    };
    // Fills the name to 255 bytes: "kept" gets 251 more. A longer prefix would wrap the unsigned
    // subtraction.
    names.push_back(prefix + std::string(255 - prefix.size(), 'x'));
    return names;
}

void expectOnlyPurgeableEntriesGone(const std::map<std::string, std::string>& before,
                                    const std::map<std::string, std::string>& after,
                                    const std::vector<std::string>& mediaFolders) {
    // The first name below the media folder decides for everything under it: "m/a/inner" is judged
    // by "a". The media folder itself is never purgeable.
    auto purgeable = [&mediaFolders](const std::string& item) {
        for (const std::string& media : mediaFolders) {
            if (item.size() > media.size() + 1 && item.starts_with(media + "/")) {
                std::string rest = item.substr(media.size() + 1);
                return isPurgeable(rest.substr(0, rest.find('/')));
            }
        }
        return false;
    };
    std::map<std::string, std::string> expected;
    for (const auto& [item, kind] : before) {
        if (!purgeable(item)) {
            expected.emplace(item, kind);
        }
    }
    for (const auto& [item, kind] : expected) {
        auto found = after.find(item);
        EXPECT_TRUE(found != after.end() && found->second == kind)
            << "touched: " << item << " (" << kind << ")";
    }
    // The first pass finds entries lost or changed in kind; this one finds purgeable entries that
    // stayed and entries that are new.
    for (const auto& [item, kind] : after) {
        EXPECT_TRUE(expected.contains(item)) << "still there: " << item << " (" << kind << ")";
    }
}

}  // namespace oddentries

}  // namespace kelvane
