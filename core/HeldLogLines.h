#pragma once

// Log lines of one format with one value each, held until what they report is known to stand.
// The size report holds the attribute failures of a media folder's entries until the folder's
// listing has ended: a listing that fails part-way writes none of them, as a walk that lists the
// folder whole before it measures writes none. The values lie one after the other in one buffer.

#include <string>
#include <string_view>

namespace kelvane {

class HeldLogLines {
  public:
    // `format` names one value with "%@".
    explicit HeldLogLines(const char* format) : format_(format) {}

    void hold(std::string_view value);
    // Writes the held lines to the diagnostic log in the order held; then holds none.
    void write();
    // Holds none, writing nothing.
    void drop();

  private:
    const char* format_;
    std::string values_;  // each followed by a NUL
};

}  // namespace kelvane
