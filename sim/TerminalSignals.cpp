#include "sim/TerminalSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kelvane {

namespace {

constexpr int kSignals[4] = {SIGINT, SIGHUP, SIGTERM, SIGWINCH};

int gWriteEnd = -1;
struct sigaction gPreviousWindowChange {};

void noteSignal(int number) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    (void)!::write(gWriteEnd, &byte, 1);
    // Only a plain one-argument handler is forwarded to; SIG_DFL and SIG_IGN are markers, not
    // functions to call.
    if (number == SIGWINCH && (gPreviousWindowChange.sa_flags & SA_SIGINFO) == 0 &&
        gPreviousWindowChange.sa_handler != SIG_DFL &&
        gPreviousWindowChange.sa_handler != SIG_IGN) {
        gPreviousWindowChange.sa_handler(number);
    }
    errno = savedErrno;
}

}  // namespace

TerminalSignals::TerminalSignals() {
    // Non-blocking at both ends: take() stops at an empty pipe, and the handler cannot stall on a
    // full one.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    gWriteEnd = pipe_[1];
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 4; ++i) {
        ::sigaction(kSignals[i], &action, &previous_[i]);
        if (kSignals[i] == SIGWINCH) {
            gPreviousWindowChange = previous_[i];
        }
    }
}

TerminalSignals::~TerminalSignals() {
    // Without a pipe no handlers were installed, so there are none to restore.
    if (pipe_[0] < 0) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    gWriteEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

std::vector<int> TerminalSignals::take() {
    std::vector<int> arrived;
    char bytes[64];
    ssize_t count = 0;
    while (pipe_[0] >= 0 && (count = ::read(pipe_[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            arrived.push_back(static_cast<unsigned char>(bytes[i]));
        }
    }
    return arrived;
}

}  // namespace kelvane
