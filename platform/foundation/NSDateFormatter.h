#pragma once

// Renders dates as text after a pattern, in the process's local time zone. A run of one of the
// letters y (year), M (month), d (day), H (hour of the 24-hour clock), m (minute) or s (second)
// is replaced by that number, zero-padded to as many digits as the run has letters; every other
// character stands as it is. "yyyy-MM-dd HH:mm:ss" gives "2026-12-22 15:24:13".

#include <string>

#include "platform/foundation/NSDate.h"

namespace kelvane::inline platform {

class NSDateFormatter {
  public:
    const std::string& dateFormat() const { return dateFormat_; }
    void setDateFormat(std::string format) { dateFormat_ = std::move(format); }

    // The date after the pattern; empty for a date hundreds of millions of years away or not a
    // number.
    std::string stringFromDate(const NSDate& date) const;

  private:
    std::string dateFormat_;
};

}  // namespace kelvane::inline platform
