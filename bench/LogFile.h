#pragma once

// The benchmark sandbox's log file, as the benchmarks read and reset it between runs.

#include <cstddef>
#include <string>

namespace kelvane {

namespace log_file {

// Empties the log file; only while no append is pending.
bool empty(const std::string& path);

// The number of lines in the log file, and whether each of them says `message`.
struct Lines {
    std::size_t count = 0;
    bool allSay = true;
};
Lines linesSaying(const std::string& path, const std::string& message);

}  // namespace log_file

}  // namespace kelvane
