// Loads one library with dlopen into a process that links none of the project's libraries, and
// prints where the platform library it needs was found: "libkelvane_platform.so from DIR".
// Exits at once afterwards, so nothing that the library scheduled at load ever runs.

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kelvane {

namespace {

int printPlatformLibrary(dl_phdr_info* info, size_t, void*) {
    const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && path.substr(slash + 1) == "libkelvane_platform.so") {
        std::printf("libkelvane_platform.so from %s\n", path.substr(0, slash).c_str());
    }
    return 0;
}

}  // namespace

}  // namespace kelvane

using namespace kelvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    if (dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    dl_iterate_phdr(printPlatformLibrary, nullptr);
    std::fflush(stdout);
    _exit(0);
}
