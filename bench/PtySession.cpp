/*
 * Runs a program under forkpty and talks to it through the master side of the terminal. All output
 * comes in through read, which hands the bytes to keepText and returns how many arrived; waitFor
 * searches the kept text, while settle and respond look only at when bytes came. Nothing reads in
 * the background, so output is taken only while a method that calls read is running. The kept text
 * and the escape state have no lock, so one thread at a time should drive a session.
 */
#include "bench/PtySession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace kelvane {

namespace {

constexpr std::size_t kKeptText = 1 << 20;

double secondsBetween(PtySession::Clock::time_point from, PtySession::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // Everything the child needs is made before the fork: after it, only exec-safe calls.
    std::vector<std::string> arguments = argv;
    // These point into the strings of `arguments`, which must not change or grow before execve.
    // The null pushed last ends the list.
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments) {
        argumentPointers.push_back(argument.data());
    }
    argumentPointers.push_back(nullptr);
    // Keyed by the name before "=", so the caller's variables, added second, replace inherited
    // ones: TERM=dumb from outside and TERM=xterm from the caller leave only TERM=xterm.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        merged[variable.substr(0, variable.find('='))] = variable;
    }
    for (const std::string& variable : environment) {
        merged[variable.substr(0, variable.find('='))] = variable;
    }
    std::vector<std::string> variables;
    for (auto& [name, variable] : merged) {
        variables.push_back(std::move(variable));
    }
    std::vector<char*> variablePointers;
    for (std::string& variable : variables) {
        variablePointers.push_back(variable.data());
    }
    variablePointers.push_back(nullptr);
    // Gives 0 in the child, whose standard streams are now the terminal, and the child's id in the
    // parent. If execve fails the child exits with 127, yet started() is true because the fork
    // worked.
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
        ::execve(argumentPointers[0], argumentPointers.data(), variablePointers.data());
        ::_exit(127);
    }
    if (child_ < 0) {
        // With both members at -1 the destructor has no child to end and nothing to close.
        master_ = -1;
        return;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(child_, &status, WNOHANG) == 0) {
            // Besides pausing for up to 10 ms, this takes output away: a program blocked writing
            // to a full terminal could not get as far as exiting.
            read(std::chrono::milliseconds(10));
            if (Clock::now() > deadline) {
                ::kill(child_, SIGKILL);
                ::waitpid(child_, &status, 0);
                break;
            }
        }
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void PtySession::send(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t written = ::write(master_, keys.data(), keys.size());
        if (written < 0 && errno == EAGAIN) {
            // The terminal takes no more input for now. Reading lets a program that is stuck on
            // its own output go on and accept keys.
            read(std::chrono::milliseconds(1));
            continue;
        }
        if (written <= 0) {
            return;
        }
        // A write may accept only some of the keys; the rest go round again.
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t PtySession::read(std::chrono::milliseconds wait) {
    pollfd watched{master_, POLLIN, 0};
    // A timeout (0) and a failed poll (negative) both look to callers like no bytes.
    if (::poll(&watched, 1, static_cast<int>(wait.count())) <= 0) {
        return 0;
    }
    std::size_t total = 0;
    char buffer[65536];
    // Drains what is there. The master is non-blocking, so once it is empty read fails with EAGAIN
    // instead of waiting.
    for (;;) {
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        keepText({buffer, static_cast<std::size_t>(count)});
        // Counts raw bytes, control sequences included, so a mere cursor move is drawing to settle
        // and respond.
        total += static_cast<std::size_t>(count);
    }
    return total;
}

// A state machine fed one byte at a time. Its state outlives the call, so a sequence split between
// two reads is still recognised.
void PtySession::keepText(std::string_view bytes) {
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test,
        // losing UTF-8 text.
        const auto value = static_cast<unsigned char>(byte);
        switch (escape_) {
            case Escape::None:
                if (value == 0x1B) {
                    escape_ = Escape::Start;
                } else if (value >= 0x20 || value == '\n') {
                    text_.push_back(byte);
                }
                break;
            case Escape::Start:
                // Any other byte after ESC completes a short sequence, such as ESC 7, and is
                // dropped with it.
                escape_ = value == '['                   ? Escape::Csi
                          : value == ']'                 ? Escape::Osc
                          : value == '(' || value == ')' ? Escape::Charset
                                                         : Escape::None;
                break;
            case Escape::Csi:
                // Parameters lie below this range: in ESC [ 3 1 m the digits are skipped and "m"
                // (0x6D) ends the sequence.
                if (value >= 0x40 && value <= 0x7E) {
                    escape_ = Escape::None;
                }
                break;
            case Escape::Osc:
                if (value == 0x07 || value == 0x1B) {
                    escape_ = Escape::None;
                }
                break;
            case Escape::Charset:
                // One byte names the character set, like the B in ESC ( B.
                escape_ = Escape::None;
                break;
        }
    }
    // Past 1 MiB only the newest 512 KiB stay. Cutting to half rather than to the limit keeps the
    // erase from running on nearly every read.
    if (text_.size() > kKeptText) {
        text_.erase(0, text_.size() - kKeptText / 2);
    }
}

bool PtySession::waitFor(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Searches before reading, so text already kept succeeds even with a timeout of 0. Removed
    // cursor moves leave no space behind: words set apart only by them are joined here.
    while (text_.find(text) == std::string::npos) {
        if (Clock::now() >= deadline) {
            return false;
        }
        read(std::chrono::milliseconds(20));
    }
    return true;
}

bool PtySession::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Counts from the call, so even a silent program has to stay silent for the whole of `quiet`.
    auto lastByte = Clock::now();
    while (Clock::now() - lastByte < quiet) {
        if (Clock::now() >= deadline) {
            return false;
        }
        if (read(std::chrono::milliseconds(5)) > 0) {
            lastByte = Clock::now();
        }
    }
    return true;
}

std::optional<PtySession::Response> PtySession::respond(std::string_view keys,
                                                        std::chrono::milliseconds gap,
                                                        std::chrono::milliseconds timeout) {
    // Taken before sending, so the writing of the keys is part of the measured time. Output still
    // pending from earlier would count as the answer; settle first.
    const auto sent = Clock::now();
    send(keys);
    const auto deadline = sent + timeout;
    std::optional<Clock::time_point> first;
    Clock::time_point last;
    while (!first) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        if (read(std::chrono::milliseconds(1)) > 0) {
            first = last = Clock::now();
        }
    }
    // `timeout` covers only the first byte. With bytes at 12 and 30 ms and a gap of 50 ms, this
    // ends near 80 ms but reports 0.012 and 0.030: the closing pause is left out.
    while (Clock::now() - last < gap) {
        if (read(std::chrono::milliseconds(1)) > 0) {
            last = Clock::now();
        }
    }
    return Response{secondsBetween(sent, *first), secondsBetween(sent, last)};
}

double PtySession::cpuSeconds() const {
    // The child is reaped only in the destructor, so its /proc entry lasts as long as the session,
    // even once the program has ended.
    std::ifstream file("/proc/" + std::to_string(child_) + "/stat");
    std::string line;
    std::getline(file, line);
    // The fields after the command name, which ends with the last ")".
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // The first field after the name is number 3, the state; 14 and 15 are user and system time in
    // clock ticks. At 100 ticks a second, 150 and 50 give 2.0 s.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stoull(field);
        } else if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace kelvane
