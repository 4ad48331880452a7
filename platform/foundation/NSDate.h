#pragma once

namespace kelvane::inline platform {

// A point in time, as seconds since 1970-01-01 00:00 UTC.

class NSDate {
  public:
    // The current date and time.
    static NSDate date();
    // The date the given number of seconds after (before, when negative) 1970-01-01 00:00 UTC.
    static NSDate dateWithTimeIntervalSince1970(double seconds) { return NSDate(seconds); }

    double timeIntervalSince1970() const { return secondsSince1970_; }

  private:
    explicit NSDate(double secondsSince1970) : secondsSince1970_(secondsSince1970) {}
    double secondsSince1970_;
};

}  // namespace kelvane::inline platform
