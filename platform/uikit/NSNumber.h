#pragma once

// A boxed integer, the value handed to key-value coding.

#include <cstdint>

namespace kelvane::inline platform {

class NSNumber {
  public:
    static NSNumber numberWithInteger(int64_t value) { return NSNumber(value); }

    int64_t integerValue() const { return value_; }

  private:
    explicit NSNumber(int64_t value) : value_(value) {}

    int64_t value_;
};

}  // namespace kelvane::inline platform
