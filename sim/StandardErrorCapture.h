#pragma once

// Keeps what the process writes to standard error off the terminal while the front end draws on
// it: standard error goes into a pipe that the front end drains whenever it is readable (so a
// writer never blocks on a full pipe), and everything captured is written to the real standard
// error when the capture ends. None of it is shown: what the app and its toolkit write there is
// for developers, and the status lines say what the user needs.

#include <string>

namespace kelvane {

class StandardErrorCapture {
  public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Reads what was written since the last call, up to a pipe's worth, to write it out at the
    // end.
    void drain();
    // The descriptor that becomes readable when something was written; -1 when nothing is
    // captured.
    int descriptor() const { return readEnd_; }

  private:
    int savedError_ = -1;
    int readEnd_ = -1;
    // What is written to the real standard error at the end; the latest part when it is long.
    std::string captured_;
};

}  // namespace kelvane
