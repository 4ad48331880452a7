/*
 * Scopes form a per-thread stack linked through enclosing_, and a lookup consults only its top.
 * They must therefore end in reverse order of their beginning.
 */
#include "platform/foundation/FolderScope.h"

#include <fcntl.h>

namespace {

thread_local const FolderScope* innermost = nullptr;

}  // namespace

FolderScope::FolderScope(std::string folder)
    : folder_(std::move(folder)),
      folderFd_(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      enclosing_(innermost) {
    innermost = this;
}

FolderScope::~FolderScope() {
    innermost = enclosing_;
}

FolderScope::Lookup FolderScope::lookUp(const std::string& path) {
    const FolderScope* scope = innermost;
    if (scope == nullptr || !scope->folderFd_.valid()) {
        return {AT_FDCWD, path.c_str()};
    }
    const std::string& folder = scope->folder_;
    const std::size_t nameStart = folder.size() + 1;
    // The size test comes first, keeping the index in range. With folder "/a", "/a/b" gives "b",
    // while "/a/b/c" is looked up whole.
    if (path.size() <= nameStart || path[folder.size()] != '/' || !path.starts_with(folder) ||
        path.find('/', nameStart) != std::string::npos) {
        return {AT_FDCWD, path.c_str()};
    }
    return {scope->folderFd_.get(), path.c_str() + nameStart};
}
