#pragma once

// The position of a row in a table: its section and its row within the section.

#include <cstdint>

namespace kelvane::inline platform {

class NSIndexPath {
  public:
    static NSIndexPath indexPathForRow(int64_t row, int64_t section) {
        return NSIndexPath(section, row);
    }

    int64_t section() const { return section_; }
    int64_t row() const { return row_; }

    bool operator==(const NSIndexPath&) const = default;

  private:
    NSIndexPath(int64_t section, int64_t row) : section_(section), row_(row) {}

    int64_t section_;
    int64_t row_;
};

}  // namespace kelvane::inline platform
