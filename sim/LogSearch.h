#pragma once

// Looks for a text in the diagnostic log file, for scripts that wait until a line has been
// written. The log is only ever appended to, so each look reads only what was added since the
// last one (a file that became shorter is read again from its start), 16 MiB at most, so that
// a look never takes long whatever the log's size. Only a regular file is
// read, opened without blocking: a FIFO or a device in the log's place is never waited on.

#include <cstdint>
#include <string>

namespace kelvane {

class LogSearch {
  public:
    LogSearch(std::string path, std::string text)
        : path_(std::move(path)), text_(std::move(text)) {}

    // Whether the file holds the text now (or held it at an earlier look).
    bool found();

  private:
    std::string path_;
    std::string text_;
    bool found_ = false;
    uint64_t searchedTo_ = 0;
    // The end of what was read last, which the text may continue.
    std::string tail_;
};

}  // namespace kelvane
