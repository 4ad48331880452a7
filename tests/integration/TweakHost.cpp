// A plain program that loads the tweak with dlopen, as the loader does, and nothing else: it links
// neither the tweak nor the platform library. Its commands, one per argument:
//   sleep:SECONDS   wait
//   log:MESSAGE     call customLog with "%@" and the message, through dlsym
//   log-lines:COUNT:TEXT  call customLog COUNT times, with "%@ %d", the text and 0 to COUNT-1
//   path            print logFilePath() on a line of its own
//   await-log:LINES wait until the log file holds that many lines, for 10 seconds at most
// Exit status 0, or 1 when the library or a symbol cannot be loaded, 2 for a bad command, 3 when
// the log lines did not arrive in time.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

long lineFeedsIn(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

}  // namespace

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
        } else if (command.starts_with("log-lines:")) {
            auto customLog = reinterpret_cast<CustomLog>(dlsym(tweak, "customLog"));
            if (customLog == nullptr) {
                std::fprintf(stderr, "no customLog\n");
                return 1;
            }
            const std::string countAndText = command.substr(10);
            const int count = std::stoi(countAndText);
            const std::string text = countAndText.substr(countAndText.find(':') + 1);
            for (int line = 0; line < count; ++line) {
                customLog("%@ %d", text.c_str(), line);
            }
        } else if (command == "path") {
            auto logFilePath = reinterpret_cast<LogFilePath>(dlsym(tweak, "logFilePath"));
            if (logFilePath == nullptr) {
                std::fprintf(stderr, "no logFilePath\n");
                return 1;
            }
            std::printf("%s\n", logFilePath());
        } else if (command.starts_with("await-log:")) {
            auto logFilePath = reinterpret_cast<LogFilePath>(dlsym(tweak, "logFilePath"));
            if (logFilePath == nullptr) {
                std::fprintf(stderr, "no logFilePath\n");
                return 1;
            }
            const long lines = std::stol(command.substr(10));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (lineFeedsIn(logFilePath()) < lines) {
                if (std::chrono::steady_clock::now() > deadline) {
                    std::fprintf(stderr, "the log holds fewer than %ld lines\n", lines);
                    return 3;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            std::fprintf(stderr, "unknown command %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
