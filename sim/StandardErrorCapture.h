#pragma once

// Keeps what the process writes to standard error off the terminal while the front end draws on
// it: standard error goes into a pipe that the front end reads, showing the latest line, and
// everything captured is written to the real standard error when the capture ends.

#include <string>
#include <vector>

namespace kelvane {

class StandardErrorCapture {
  public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // The complete lines written since the last call.
    std::vector<std::string> takeLines();
    // The descriptor that becomes readable when something was written; -1 when nothing is
    // captured.
    int descriptor() const { return readEnd_; }

  private:
    int savedError_ = -1;
    int readEnd_ = -1;
    std::string partial_;
    // What is written to the real standard error at the end; the latest part when it is long.
    std::string captured_;
};

}  // namespace kelvane
