#pragma once

// The signals the terminal front end answers, turned into bytes on a pipe that the main thread
// reads when it is woken: an interrupt, a hang-up or a termination ends the front end (which
// then restores the terminal), a window size change redraws it. The handlers that were there
// before are put back at the end; a size change is passed on to the one before it too.

#include <csignal>
#include <vector>

namespace kelvane {

class TerminalSignals {
  public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The descriptor to watch for signals.
    int descriptor() const { return pipe_[0]; }
    // The signals that arrived since the last call, in order.
    std::vector<int> take();

  private:
    int pipe_[2] = {-1, -1};
    struct sigaction previous_[4] = {};
};

}  // namespace kelvane
