#pragma once

// Leaves the process only a given number of free file descriptors for the life of the scope, as
// a host started with a low RLIMIT_NOFILE that has used up the rest: the soft limit is lowered to
// just above the highest descriptor open now, and every free one below it but the spare ones is
// taken.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvane {

class ScopedSpareDescriptors {
  public:
    explicit ScopedSpareDescriptors(int spare) {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &previous_), 0);
        int highest = 2;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        }
        // Never above the limit there is: a process that inherited high descriptors, or has a low
        // hard limit, may have no room above the highest one.
        struct rlimit limited = previous_;
        limited.rlim_cur = std::min(previous_.rlim_cur, static_cast<rlim_t>(highest + 1 + spare));
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &limited), 0);
        for (int taken = ::dup(STDERR_FILENO); taken >= 0; taken = ::dup(STDERR_FILENO)) {
            held_.push_back(taken);
        }
        for (int i = 0; i < spare && !held_.empty(); ++i) {
            ::close(held_.back());
            held_.pop_back();
        }
    }
    ~ScopedSpareDescriptors() {
        for (int fd : held_) {
            ::close(fd);
        }
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &previous_), 0);
    }
    ScopedSpareDescriptors(const ScopedSpareDescriptors&) = delete;
    ScopedSpareDescriptors& operator=(const ScopedSpareDescriptors&) = delete;

  private:
    struct rlimit previous_ {};
    std::vector<int> held_;
};

}  // namespace kelvane
