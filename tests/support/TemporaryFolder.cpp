#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace kelvane {
namespace {

struct FoldersInScope {
    std::mutex mutex;
    std::set<std::string> paths;
};

// Never released: folders may still go while the process exits.
FoldersInScope& foldersInScope() {
    static auto* folders = new FoldersInScope;
    return *folders;
}

void removeFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                          std::string(prefix) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot create a temporary folder from " + pattern);
    }
    path_ = buffer.data();
    FoldersInScope& folders = foldersInScope();
    std::lock_guard lock(folders.mutex);
    folders.paths.insert(path_);
}

TemporaryFolder::~TemporaryFolder() {
    removeFolder(path_);
    FoldersInScope& folders = foldersInScope();
    std::lock_guard lock(folders.mutex);
    folders.paths.erase(path_);
}

void TemporaryFolder::removeEveryFolderInScope() {
    FoldersInScope& folders = foldersInScope();
    std::lock_guard lock(folders.mutex);
    for (const std::string& path : folders.paths) {
        removeFolder(path);
    }
}

std::string TemporaryFolder::operator/(const std::string& relative) const {
    return path_ + "/" + relative;
}

}  // namespace kelvane
