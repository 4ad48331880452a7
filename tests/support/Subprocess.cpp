#include "tests/support/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace kelvane {

namespace {

// Overrides are applied in order, so the last one for a name wins. For example, {"LANG=C", "HOME"}
// replaces LANG and drops HOME.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        merged[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& text : overrides) {
        if (text.find('=') == std::string::npos) {
            merged.erase(text);
        } else {
            merged[text.substr(0, text.find('='))] = text;
        }
    }
    std::vector<std::string> result;
    for (auto& [name, text] : merged) {
        result.push_back(text);
    }
    return result;
}

// The pointers borrow the strings' own buffers, so the strings must outlive the result and stay
// unchanged. The closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

// The argv list must not be empty. Its first item is used as a path, since posix_spawn does not
// search PATH; plistlibDump goes through /usr/bin/env for that.
SubprocessResult runSubprocess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               std::chrono::milliseconds timeout, const std::string& input) {
    SubprocessResult result;
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the original pipe ends out of the child, while the dup2 copies on 0, 1 and 2
    // stay open. Otherwise the child would hold a write end of its own input and never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        result.errors = "cannot create pipes";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = mergedEnvironment(environment);
    pid_t child = -1;
    int spawned = posix_spawn(&child, arguments[0].c_str(), &actions, nullptr,
                              pointers(arguments).data(), pointers(variables).data());
    // The parent must let go of the child's ends: while it held out[1] or err[1], the reads below
    // would never reach end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        result.errors = "cannot start " + arguments[0];
        return result;
    }
    // Feed the input in the background of the poll loop: write what fits, close when done.
    std::size_t written = 0;
    // Non-blocking, because a large write could otherwise wait for a child that is itself waiting
    // for its output to be read.
    int inputFd = in[1];
    ::fcntl(inputFd, F_SETFL, O_NONBLOCK);
    if (input.empty()) {
        ::close(inputFd);
        inputFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int openOutputs = 2;
    while (openOutputs > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than one millisecond left rounds to 0 and counts as timed out. A negative value
        // must not reach poll, which would wait without limit.
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inputFd, POLLOUT, 0}};
        if (::poll(fds, inputFd >= 0 ? 3 : 2, static_cast<int>(left.count())) < 0 &&
            errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too: a closed pipe with nothing left to read may report only that,
            // and the read then returns 0.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[8192];
                ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
                if (count <= 0) {
                    ::close(fds[i].fd);
                    (i == 0 ? out[0] : err[0]) = -1;
                    --openOutputs;
                } else {
                    (i == 0 ? result.output : result.errors)
                        .append(buffer, static_cast<std::size_t>(count));
                }
            }
        }
        if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            // A write may be partial: if 65536 of 100000 bytes fit, the next one starts at offset
            // 65536 with 34464 left.
            ssize_t count = ::write(inputFd, input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<std::size_t>(count);
            }
            if (count < 0 || written == input.size()) {
                ::close(inputFd);
                inputFd = -1;
            }
        }
    }
    for (int fd : {out[0], err[0], inputFd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A child that closed its outputs may still run: wait for it until the deadline too.
    int status = 0;
    while (!result.timedOut && ::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            break;
        }
        ::usleep(1000);
    }
    if (result.timedOut) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // A child ended by a signal has no exit code, so exitCode keeps its -1.
    if (!result.timedOut && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace kelvane
