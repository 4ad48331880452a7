#include "sim/BackgroundWork.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

namespace kelvane {

namespace {

// What one read gives of a small file of /proc (at most 511 bytes), or none.
std::optional<std::string> readSmall(int folder, const std::string& name) {
    const int file = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    char buffer[512];
    ssize_t count = 0;
    do {
        count = ::read(file, buffer, sizeof buffer - 1);
    } while (count < 0 && errno == EINTR);
    ::close(file);
    if (count <= 0) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(count));
}

struct ThreadState {
    char state = '?';
    int niceness = 0;
    uint64_t runNanoseconds = 0;
};

// A thread's state, niceness and run time from its stat and schedstat files (the run time in
// clock ticks of user and system time where schedstat is missing).
std::optional<ThreadState> threadState(int tasks, const char* thread) {
    const int folder = ::openat(tasks, thread, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return std::nullopt;
    }
    const std::optional<std::string> stat = readSmall(folder, "stat");
    const std::optional<std::string> schedstat = readSmall(folder, "schedstat");
    ::close(folder);
    // The command name may hold blanks and parentheses: the fields start after its last ")".
    const std::size_t nameEnd = stat ? stat->rfind(')') : std::string::npos;
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat->size()) {
        return std::nullopt;
    }
    ThreadState result;
    result.state = (*stat)[nameEnd + 2];
    // From the state (field 3) on: utime is field 14, stime 15, nice 19.
    const char* at = stat->c_str() + nameEnd + 2;
    uint64_t ticks = 0;
    for (int field = 3; field <= 19 && *at != '\0'; ++field) {
        char* end = nullptr;
        const long long value = std::strtoll(at, &end, 10);
        if (field == 14 || field == 15) {
            ticks += static_cast<uint64_t>(value);
        } else if (field == 19) {
            result.niceness = static_cast<int>(value);
        }
        at = end != nullptr && end != at ? end : at + 1;
        while (*at == ' ') {
            ++at;
        }
    }
    if (schedstat) {
        result.runNanoseconds = std::strtoull(schedstat->c_str(), nullptr, 10);
    } else {
        result.runNanoseconds =
            ticks * (1'000'000'000 / static_cast<uint64_t>(::sysconf(_SC_CLK_TCK)));
    }
    return result;
}

// The most entries one look reads in /proc/self/task: far more threads than a process of the
// app runs, so that the look ends whatever the folder lists.
constexpr int kMostThreadsListed = 100'000;

}  // namespace

BackgroundWork::BackgroundWork() {
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    ordinaryNiceness_ = errno == 0 ? niceness : 0;
}

bool BackgroundWork::look(pid_t ignored) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) {
        return false;
    }
    std::map<pid_t, uint64_t> runTimes;
    bool working = false;
    int read = 0;
    for (const dirent* entry = nullptr;
         read < kMostThreadsListed && (entry = ::readdir(tasks)) != nullptr; ++read) {
        const pid_t thread = static_cast<pid_t>(std::atoi(entry->d_name));
        if (thread <= 0 || thread == ignored) {
            continue;
        }
        const std::optional<ThreadState> state = threadState(::dirfd(tasks), entry->d_name);
        if (!state || state->niceness <= ordinaryNiceness_) {
            continue;
        }
        runTimes[thread] = state->runNanoseconds;
        const auto before = runTimes_.find(thread);
        const bool ran =
            before == runTimes_.end() ? looked_ : state->runNanoseconds != before->second;
        working = working || ran || state->state == 'R' || state->state == 'D';
    }
    ::closedir(tasks);
    runTimes_ = std::move(runTimes);
    looked_ = true;
    return working;
}

}  // namespace kelvane
