#include "tests/support/FileTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kelvane {

namespace fs = std::filesystem;

namespace filetree {
namespace {

void makeParent(const std::string& path) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) {
        ADD_FAILURE() << "cannot create the parent of " << path << ": " << error.message();
    }
}

}  // namespace

// A folder that already exists is no failure: create_directories sets no error for it.
void makeFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        ADD_FAILURE() << "cannot create folder " << path << ": " << error.message();
    }
}

void makeFile(const std::string& path, uint64_t size) {
    makeParent(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Growing an empty file with ftruncate leaves a hole that reads as zeros, so no data is
    // written.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ADD_FAILURE() << "cannot create file " << path;
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

void makeLink(const std::string& path, const std::string& target) {
    makeParent(path);
    if (::symlink(target.c_str(), path.c_str()) != 0) {
        ADD_FAILURE() << "cannot create link " << path;
    }
}

void makeSocket(const std::string& path) {
    makeParent(path);
    const fs::path place(path);
    const std::string name = place.filename().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) {
        ADD_FAILURE() << "socket name too long: " << name;
        return;
    }
    std::copy(name.begin(), name.end(), address.sun_path);
    const int working = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (working < 0 || server < 0 || ::chdir(place.parent_path().c_str()) != 0 ||
        ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot create the socket " << path;
    }
    if (working >= 0 && ::fchdir(working) != 0) {
        ADD_FAILURE() << "cannot return to the working folder";
    }
    for (int fd : {working, server}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void writeText(const std::string& path, const std::string& text) {
    makeParent(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        ADD_FAILURE() << "cannot write " << path;
    }
}

// A missing file gives an empty string, just as an empty file does; loggedMessages tells them
// apart by calling exists first.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still exists.
    return fs::exists(fs::symlink_status(path, error));
}

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> items;
    std::error_code error;
    // The iterator does not descend into linked folders by default, so a link to a parent folder
    // cannot make the walk endless.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        std::string relative = path.lexically_relative(root).string();
        auto status = fs::symlink_status(path);
        if (fs::is_symlink(status)) {
            items[relative] = "link -> " + fs::read_symlink(path).string();
        } else if (fs::is_directory(status)) {
            items[relative] = "folder";
        } else if (fs::is_regular_file(status)) {
            items[relative] = "file " + std::to_string(fs::file_size(path));
        } else {
            items[relative] = "other";
        }
    }
    if (error) {
        ADD_FAILURE() << "cannot walk " << root << ": " << error.message();
    }
    return items;
}

}  // namespace filetree

}  // namespace kelvane
