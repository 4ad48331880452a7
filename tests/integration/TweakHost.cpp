// A plain program that loads the tweak with dlopen, as the loader does, and nothing else: it links
// neither the tweak nor the platform library. Its commands, one per argument:
//   sleep:SECONDS   wait
//   log:MESSAGE     call customLog with "%@" and the message, through dlsym
//   path            print logFilePath() on a line of its own
// Exit status 0, or 1 when the library or a symbol cannot be loaded, 2 for a bad command.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [COMMAND...]\n", argv[0]);
        return 2;
    }
    void* tweak = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (tweak == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    using CustomLog = void (*)(const char*, ...);
    using LogFilePath = const char* (*)();
    for (int i = 2; i < argc; ++i) {
        std::string command = argv[i];
        if (command.starts_with("sleep:")) {
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::stod(command.substr(6))));
        } else if (command.starts_with("log:")) {
            auto customLog = reinterpret_cast<CustomLog>(dlsym(tweak, "customLog"));
            if (customLog == nullptr) {
                std::fprintf(stderr, "no customLog\n");
                return 1;
            }
            customLog("%@", command.substr(4).c_str());
        } else if (command == "path") {
            auto logFilePath = reinterpret_cast<LogFilePath>(dlsym(tweak, "logFilePath"));
            if (logFilePath == nullptr) {
                std::fprintf(stderr, "no logFilePath\n");
                return 1;
            }
            std::printf("%s\n", logFilePath());
        } else {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
