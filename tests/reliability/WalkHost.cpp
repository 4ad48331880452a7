// A host process that runs one of the library's walks on the home folder that HOME names, for
// the model tests:
//   walk_host [user:UID] automatic TWEAK SECONDS   loads the tweak, whose automatic purge starts
//                                                  2 s later, and waits for the purge to end, for
//                                                  SECONDS after loading at most
//   walk_host [user:UID] automatic-now SECONDS     runs the same purge on the same queue at once,
//                                                  without the tweak's 2 s of delay
//   walk_host [user:UID] manual                    runs the manual purge, waits for its lines
//   walk_host [user:UID] size                      runs the size report, waits for its lines
// Once the walk has ended it watches itself for half a second and writes "idle MS RUNNING": the
// processor time it used meanwhile and how many of ten looks found one of its threads running;
// the size report writes "size HEX" (tests/reliability/Prediction.h) before. Exit status 0, 1
// when the tweak cannot be loaded, 2 for bad arguments, 3 when the log did not take the lines,
// 4 when it cannot become the user, 5 when the automatic purge did not start or did not end.

#include <dirent.h>
#include <dlfcn.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AutomaticPurge.h"
#include "core/CacheOperations.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/reliability/Prediction.h"
#include "tests/support/LogQueueDrain.h"
#include "ui/CacheSizeText.h"

using namespace std::chrono_literals;

namespace kelvane {

namespace {

struct ThreadState {
    pid_t id = 0;
    char state = '?';
    long long ticks = 0;  // user and system time, in clock ticks
    int niceness = 0;
};

std::vector<ThreadState> threadsOfThisProcess() {
    std::vector<ThreadState> threads;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) {
        return threads;
    }
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream file(std::string("/proc/self/task/") + task->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The fields after the name, which may hold spaces and parentheses, start at field 3.
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(end + 2));
        ThreadState thread;
        thread.id = static_cast<pid_t>(std::atoi(task->d_name));
        std::vector<std::string> values;
        for (std::string value; fields >> value;) {
            values.push_back(value);
        }
        if (values.size() < 17) {
            continue;
        }
        thread.state = values[0][0];
        thread.ticks = std::stoll(values[11]) + std::stoll(values[12]);
        thread.niceness = std::stoi(values[16]);
        threads.push_back(thread);
    }
    ::closedir(tasks);
    return threads;
}

// Whether the thread waits on a futex, as a queue's worker waits for work; false when it runs or
// waits in any other call (opening a FIFO, say).
bool waitsOnAFutex(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    return static_cast<bool>(file >> call) && call == SYS_futex;
}

double processorMilliseconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The automatic purge runs on a worker of the background-priority queue, the one kind of thread
// here that runs at a lower priority than this one (a greater niceness, also when the whole host
// was started niced). It starts 2 s after loading (at once when this host hands it over), and
// has ended once that worker sleeps on a futex, waiting for more work, without using the
// processor.
bool awaitTheAutomaticPurge(std::chrono::steady_clock::time_point deadline) {
    const int ownNiceness = ::getpriority(PRIO_PROCESS, 0);
    auto background = [ownNiceness] {
        std::vector<ThreadState> found;
        for (const ThreadState& thread : threadsOfThisProcess()) {
            if (thread.niceness > ownNiceness) {
                found.push_back(thread);
            }
        }
        return found;
    };
    while (background().empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the automatic purge did not start\n");
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    long long lastTicks = -1;
    for (int quiet = 0; quiet < 5;) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the automatic purge did not end: its thread still runs\n");
            return false;
        }
        std::this_thread::sleep_for(20ms);
        long long ticks = 0;
        bool sleeping = true;
        for (const ThreadState& thread : background()) {
            ticks += thread.ticks;
            sleeping = sleeping && thread.state == 'S' && waitsOnAFutex(thread.id);
        }
        quiet = sleeping && ticks == lastTicks ? quiet + 1 : 0;
        lastTicks = ticks;
    }
    return true;
}

// Watches the process for half a second: the processor time it uses, and how many of ten looks
// find a thread other than this one running.
void reportIdleness() {
    const double before = processorMilliseconds();
    const pid_t self = ::gettid();
    int running = 0;
    for (int look = 0; look < 10; ++look) {
        std::this_thread::sleep_for(50ms);
        for (const ThreadState& thread : threadsOfThisProcess()) {
            if (thread.id != self && thread.state == 'R') {
                ++running;
                break;
            }
        }
    }
    std::printf("idle %.1f %d\n", processorMilliseconds() - before, running);
}

bool becomeUser(const char* argument) {
    const auto user = static_cast<uid_t>(std::stoul(argument));
    const auto group = static_cast<gid_t>(user);
    // Dumpable again after the change, so that the host can read its threads' system calls.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(group, group, group) == 0 &&
           ::setresuid(user, user, user) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

}  // namespace

}  // namespace kelvane

using namespace kelvane;

int main(int argc, char** argv) {
    int next = 1;
    if (next < argc && std::strncmp(argv[next], "user:", 5) == 0) {
        if (!becomeUser(argv[next] + 5)) {
            std::perror("cannot become the host's user");
            return 4;
        }
        ++next;
    }
    const std::string walk = next < argc ? argv[next] : "";
    const bool now = walk == "automatic-now" && argc - next == 2;
    if ((walk == "automatic" && argc - next == 3) || now) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(std::atof(argv[argc - 1])));
        if (now) {
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                           [] { autoClearCache(); });
        } else if (dlopen(argv[next + 1], RTLD_NOW | RTLD_LOCAL) == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[next + 1], dlerror());
            return 1;
        }
        if (!awaitTheAutomaticPurge(deadline)) {
            std::fflush(nullptr);
            std::_Exit(5);
        }
    } else if ((walk == "manual" || walk == "size") && argc - next == 1) {
        if (walk == "manual") {
            CacheOperations().clearCache();
        } else {
            std::printf("size %s\n",
                        toHex(cacheSizeText(CacheOperations().reportCacheSize())).c_str());
        }
        if (!LogQueueDrain::wait(10s)) {
            std::fprintf(stderr, "the log did not take the lines\n");
            std::fflush(nullptr);
            std::_Exit(3);
        }
    } else {
        std::fprintf(stderr,
                     "usage: %s [user:UID] automatic TWEAK SECONDS | automatic-now SECONDS | "
                     "manual | size\n",
                     argv[0]);
        return 2;
    }
    reportIdleness();
    std::fflush(nullptr);
    // Ends at once, as a host may: nothing is torn down under a thread that still runs.
    std::_Exit(0);
}
