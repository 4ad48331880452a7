#include "platform/foundation/NSDateFormatter.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>

namespace kelvane::inline platform {

namespace {

// Beyond about 6.8e16 seconds the year no longer fits the calendar functions' integer; this
// bound also keeps the conversion to time_t defined.
constexpr double kLargestSeconds = 1e16;

std::optional<int> fieldValue(char letter, const std::tm& time) {
    switch (letter) {
        case 'y':
            return time.tm_year + 1900;
        case 'M':
            return time.tm_mon + 1;
        case 'd':
            return time.tm_mday;
        case 'H':
            return time.tm_hour;
        case 'm':
            return time.tm_min;
        case 's':
            return time.tm_sec;
        default:
            return std::nullopt;
    }
}

// Appends the number with at least `width` digits, leading zeros filling up.
void appendPadded(std::string& text, int number, size_t width) {
    if (number < 0) {
        text += '-';
    }
    const std::string digits = std::to_string(number < 0 ? -static_cast<int64_t>(number) : number);
    if (digits.size() < width) {
        text.append(width - digits.size(), '0');
    }
    text += digits;
}

}  // namespace

std::string NSDateFormatter::stringFromDate(const NSDate& date) const {
    // The second that has begun; a date no calendar year can hold gives no text.
    const double seconds = std::floor(date.timeIntervalSince1970());
    if (!(std::fabs(seconds) < kLargestSeconds)) {
        return "";
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return "";
    }

    std::string result;
    for (size_t i = 0; i < dateFormat_.size();) {
        const char letter = dateFormat_[i];
        const std::optional<int> value = fieldValue(letter, local);
        if (!value) {
            result += letter;
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < dateFormat_.size() && dateFormat_[i + run] == letter) {
            ++run;
        }
        appendPadded(result, *value, run);
        i += run;
    }
    return result;
}

}  // namespace kelvane::inline platform
