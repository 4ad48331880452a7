#include "sim/DefaultTweakFolder.h"

#include <filesystem>
#include <system_error>

namespace kelvane {

std::string defaultTweakFolder(std::string_view relative) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // Without /proc the path stays relative, to the working folder.
        return std::string(relative);
    }
    return (executable.parent_path() / relative).lexically_normal().string();
}

}  // namespace kelvane
