#include "platform/foundation/FolderScope.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

thread_local const FolderScope* innermost = nullptr;

}  // namespace

FolderScope::FolderScope(std::string folder)
    : folder_(std::move(folder)),
      fd_(::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      enclosing_(innermost) {
    innermost = this;
}

FolderScope::~FolderScope() {
    innermost = enclosing_;
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FolderScope::Lookup FolderScope::lookUp(const std::string& path) {
    const FolderScope* scope = innermost;
    if (scope == nullptr || scope->fd_ < 0) {
        return {AT_FDCWD, path.c_str()};
    }
    const std::string& folder = scope->folder_;
    const std::size_t nameStart = folder.size() + 1;
    if (path.size() <= nameStart || path[folder.size()] != '/' || !path.starts_with(folder) ||
        path.find('/', nameStart) != std::string::npos) {
        return {AT_FDCWD, path.c_str()};
    }
    return {scope->fd_, path.c_str() + nameStart};
}
