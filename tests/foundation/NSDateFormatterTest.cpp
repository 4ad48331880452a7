/*
 * Checks how the date formatter turns a moment into text by a pattern of field letters, in the
 * process's local time zone. The tests choose the zone with useTimeZone and then format seconds
 * since 1970, mostly through logTimestamp. The zone is process-wide state, which the fixture saves
 * on construction and puts back on destruction.
 */
#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "platform/foundation/NSDate.h"

namespace kelvane {

namespace {

// Sets the process's time zone for one test and restores the previous one afterwards.
class NSDateFormatterTest : public ::testing::Test {
  protected:
    ~NSDateFormatterTest() override {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library keeps the zone it last read, so a change to the variable counts for sure
        // only after tzset.
        tzset();
    }

    void useTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

    static std::string logTimestamp(double secondsSince1970) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(secondsSince1970));
    }

  private:
    // Runs while the fixture is built, before a test body can change the zone. The text is copied
    // because setenv may invalidate the pointer from getenv. An empty optional means that TZ was
    // unset, which is not the same as set to an empty string.
    std::optional<std::string> previous_ = [] {
        const char* zone = std::getenv("TZ");
        return zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    }();
};

constexpr double k20261222At152413Utc = 1797953053;

TEST_F(NSDateFormatterTest, FormatsTheLogPatternInUniversalTime) {
    useTimeZone("UTC0");
    EXPECT_EQ(logTimestamp(k20261222At152413Utc), "2026-12-22 15:24:13");
    EXPECT_EQ(logTimestamp(0), "1970-01-01 00:00:00");
}

TEST_F(NSDateFormatterTest, UsesTheLocalTimeZone) {
    // POSIX zone strings count hours west of Greenwich as positive. XST-5:30 is therefore ahead of
    // universal time, 15:24 becoming 20:54, and PST8 is behind it, giving 07:24.
    useTimeZone("XST-5:30");
    EXPECT_EQ(logTimestamp(k20261222At152413Utc), "2026-12-22 20:54:13");
    useTimeZone("PST8");
    EXPECT_EQ(logTimestamp(k20261222At152413Utc), "2026-12-22 07:24:13");
}

TEST_F(NSDateFormatterTest, CrossesIntoTheNextYearInTheLocalTimeZone) {
    useTimeZone("XST-5:30");
    // This is 2026-12-31 23:59:59 in universal time, so the year must be taken after the zone
    // shift.
    EXPECT_EQ(logTimestamp(1798761599), "2027-01-01 05:29:59");
}

TEST_F(NSDateFormatterTest, ShowsTheSecondThatHasBegun) {
    useTimeZone("UTC0");
    EXPECT_EQ(logTimestamp(k20261222At152413Utc + 0.999), "2026-12-22 15:24:13");
    // Fractions round down, not towards zero: -0.5 lies in second -1, whereas cutting it to 0
    // would show 1970-01-01 00:00:00.
    EXPECT_EQ(logTimestamp(-0.5), "1969-12-31 23:59:59");
}

TEST_F(NSDateFormatterTest, PadsEachFieldToItsLetterCount) {
    useTimeZone("UTC0");
    EXPECT_EQ(logTimestamp(-31015076033), "0987-03-04 05:06:07");
    NSDateFormatter formatter;
    // The letter count is a minimum width: for the year 987, y gives 987 and yyyyyy gives 000987.
    // Quotes, brackets, the T and the percent sign come out unchanged.
    formatter.setDateFormat("d/M/y H.m.s [yyyyyy] T'x' 100%");
    EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(-31015076033)),
              "4/3/987 5.6.7 [000987] T'x' 100%");
}

TEST_F(NSDateFormatterTest, FormatsTheCurrentDate) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    const std::string now = formatter.stringFromDate(NSDate::date());
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
}

}  // namespace

}  // namespace kelvane
