// A plain program that loads the tweak with dlopen, as the loader does, and nothing else: it links
// neither the tweak nor the platform library. Usage: tweak_host [SETUP...] LIBRARY [COMMAND...].
// Set-up steps, before the library is loaded or among the commands:
//   user:UID        become that user (and group), with no supplementary groups
//   no-new-threads  lower the soft limit of the user's threads and processes to one, so that no
//                   thread can start (it binds only a process that is not root)
//   threads-again   lift that limit again
//   cd:FOLDER       change the working folder
//   file-size:BYTES let files grow to that many bytes only (the soft RLIMIT_FSIZE); SIGXFSZ keeps
//                   its default action, which ends the host
//   address-space:BYTES  let the process map that many bytes only (the soft RLIMIT_AS)
// Commands, one per argument:
//   sleep:SECONDS   wait
//   log:MESSAGE     call customLog with "%@" and the message, through dlsym
//   log-lines:COUNT:TEXT  call customLog COUNT times, with "%@ %d", the text and 0 to COUNT-1
//   path            print logFilePath() on a line of its own
//   await-log:LINES wait until the log file holds that many lines, for 10 seconds at most
//   idle:SECONDS    wait, and fail when the process's threads used more than a tenth of that
//                   time on the processor meanwhile (work left spinning)
// Exit status 0, or 1 when the library or a symbol cannot be loaded, 2 for a bad command, 3 when
// the log lines did not arrive in time, 4 when a set-up step fails, 5 when the host was not idle.

#include <dlfcn.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace kelvane {

namespace {

// The processor time that every thread of the process has used so far.
std::chrono::microseconds processorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto microseconds = [](const timeval& time) {
        return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    };
    return microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
}

long lineFeedsIn(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n');
}

bool setThreadLimit(bool lifted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NPROC, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = lifted ? limit.rlim_max : 1;
    return setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool setSoftLimit(int resource, rlim_t value) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = value;
    return setrlimit(resource, &limit) == 0;
}

// Runs `command` when it is a set-up step; false when it is not one.
bool setUp(const std::string& command) {
    bool done = true;
    if (command.starts_with("user:")) {
        const auto user = static_cast<uid_t>(std::stoul(command.substr(5)));
        const auto group = static_cast<gid_t>(user);
        done = setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 &&
               setresuid(user, user, user) == 0;
    } else if (command == "no-new-threads" || command == "threads-again") {
        done = setThreadLimit(command == "threads-again");
    } else if (command.starts_with("cd:")) {
        done = chdir(command.substr(3).c_str()) == 0;
    } else if (command.starts_with("file-size:")) {
        done = setSoftLimit(RLIMIT_FSIZE, std::stoull(command.substr(10)));
    } else if (command.starts_with("address-space:")) {
        done = setSoftLimit(RLIMIT_AS, std::stoull(command.substr(14)));
    } else {
        return false;
    }
    if (!done) {
        std::perror(command.c_str());
        std::exit(4);
    }
    return true;
}

}  // namespace

}  // namespace kelvane

using namespace kelvane;

int main(int argc, char** argv) {
    int library = 1;
    while (library < argc && setUp(argv[library])) {
        ++library;
    }
    if (library >= argc) {
        std::fprintf(stderr, "usage: %s [SETUP...] LIBRARY [COMMAND...]\n", argv[0]);
        return 2;
    }
    void* tweak = dlopen(argv[library], RTLD_NOW | RTLD_LOCAL);
    if (tweak == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[library], dlerror());
        return 1;
    }
    using CustomLog = void (*)(const char*, ...);
    using LogFilePath = const char* (*)();
    for (int i = library + 1; i < argc; ++i) {
        std::string command = argv[i];
        if (setUp(command)) {
            continue;
        }
        if (command.starts_with("sleep:")) {
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::stod(command.substr(6))));
        } else if (command.starts_with("idle:")) {
            const std::chrono::duration<double> period(std::stod(command.substr(5)));
            const auto before = processorTime();
            std::this_thread::sleep_for(period);
            const auto used = processorTime() - before;
            if (used > period / 10) {
                std::fprintf(stderr, "the host used %lld ms of processor time in %.1f s\n",
                             static_cast<long long>(used.count() / 1000), period.count());
                return 5;
            }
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
