/*
 * Gets a unique folder from mkdtemp and deletes it on destruction; an empty path_ means there is
 * nothing to delete.
 */
#include "bench/TemporaryHome.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

TemporaryHome::TemporaryHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelvane-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        path_ = buffer.data();
    }
}

TemporaryHome::~TemporaryHome() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
