#pragma once

// A program running in a pseudo-terminal of its own, driven as a person drives it: keys are
// written to the terminal and what the program draws is read back, with the time each byte
// came. The text drawn is kept with the terminal's control sequences taken out, to wait for a
// screen to show.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class PtySession {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts `argv` (an absolute path first) in a terminal of `columns` by `rows`, with the
    // current environment plus `environment` ("NAME=value" each).
    PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               int columns, int rows);
    // Ends the program: a termination signal, then a kill if it has not ended within 5 s.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool started() const { return child_ > 0; }

    void send(std::string_view keys);
    // Reads until the text drawn since the last call to `forget` holds `text`; false when
    // `timeout` passed first.
    bool waitFor(std::string_view text, std::chrono::milliseconds timeout);
    // Drops the text drawn so far, for a following waitFor.
    void forget() { text_.clear(); }
    // Reads until nothing was drawn for `quiet`; false when `timeout` passed first.
    bool settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

    // Sends `keys` and times the answer: until the first byte drawn, and until the last byte
    // before a pause of `gap`. None when nothing was drawn within `timeout`.
    struct Response {
        double firstByteSeconds = 0;
        double completeSeconds = 0;
    };
    std::optional<Response> respond(std::string_view keys, std::chrono::milliseconds gap,
                                    std::chrono::milliseconds timeout);

    // The CPU time the program has used, user and system, over all its threads, in seconds.
    double cpuSeconds() const;

  private:
    // Reads what is there, waiting up to `wait` for the first byte; gives how many bytes came.
    std::size_t read(std::chrono::milliseconds wait);
    void keepText(std::string_view bytes);

    int master_ = -1;
    pid_t child_ = -1;
    std::string text_;
    // Where the control sequence being read has got to.
    enum class Escape { None, Start, Csi, Osc, Charset } escape_ = Escape::None;
};

}  // namespace kelvane
