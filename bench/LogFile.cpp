#include "bench/LogFile.h"

#include <unistd.h>

#include <fstream>

namespace kelvane {

namespace log_file {

bool empty(const std::string& path) {
    return ::truncate(path.c_str(), 0) == 0;
}

Lines linesSaying(const std::string& path, const std::string& message) {
    Lines lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        ++lines.count;
        lines.allSay = lines.allSay && line.find(message) != std::string::npos;
    }
    return lines;
}

}  // namespace log_file

}  // namespace kelvane
