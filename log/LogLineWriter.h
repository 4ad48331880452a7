#pragma once

// Writes the log's lines, one at a time, each with its own open, write and close. Used on the log
// queue only, which runs one line at a time, so it needs no lock.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

class LogLineWriter {
  public:
    // Appends the line "yyyy-MM-dd HH:mm:ss - " and the message and a line feed to the file at
    // `path`, timestamped now, in local time. A failure loses this line only.
    void writeLine(const std::string& path, std::string_view message);

  private:
    // The timestamp of now. Lines written within one second share its formatting, which gives
    // the same text for every moment of that second.
    const std::string& timestampNow();

    // The whole second that `timestamp_` shows; none before the first line.
    std::optional<double> second_;
    std::string timestamp_;
    // Each line is formed here, so that its memory is taken once, not for every line.
    std::string line_;
};

}  // namespace kelvane
