// How a purge's progress is counted and said: what is left, the rate over the last seconds and
// the time left, and how long it took once it ended.

#include "sim/PurgeProgress.h"

#include <gtest/gtest.h>

namespace kelvane {

using namespace std::chrono_literals;

TEST(PurgeProgressTest, SaysHowManyWentHowFastAndHowLongIsLeft) {
    const auto start = PurgeProgress::Clock::time_point{} + 100s;
    PurgeProgress progress(150000, start);
    EXPECT_EQ(describeProgress(progress, start + 500ms), "removed 0 of 150,000 files in 0.5 s");

    // It measures first: the rate counts from when files began to go.
    progress.count(150000, start + 1s);
    progress.count(100000, start + 2s);
    EXPECT_EQ(progress.removed(), 50000u);
    ASSERT_TRUE(progress.rate().has_value());
    EXPECT_DOUBLE_EQ(*progress.rate(), 50000);
    EXPECT_EQ(describeProgress(progress, start + 2s),
              "removed 50,000 of 150,000 files, 50,000 a second, about 2.0 s left");

    progress.count(0, start + 3s);
    progress.end(start + 3s);
    EXPECT_EQ(describeProgress(progress, start + 10s), "removed 150,000 of 150,000 files in 3.0 s");
}

TEST(PurgeProgressTest, ATimeLeftTooShortToMeasureIsNotGuessedAt) {
    const auto start = PurgeProgress::Clock::time_point{} + 100s;
    PurgeProgress progress(1000, start);
    progress.count(1, start + 1s);
    EXPECT_EQ(describeProgress(progress, start + 1s),
              "removed 999 of 1,000 files, 999 a second, under 0.1 s left");
}

TEST(PurgeProgressTest, AStalledPurgeHasNoRateAndNewFilesRaiseTheTotal) {
    const auto start = PurgeProgress::Clock::time_point{} + 100s;
    PurgeProgress progress(10, start);
    progress.count(4, start + 1s);
    for (int second = 2; second < 8; ++second) {
        progress.count(4, start + std::chrono::seconds(second));
    }
    EXPECT_FALSE(progress.rate().has_value());
    progress.count(12, start + 9s);
    EXPECT_EQ(progress.total(), 12u);
    EXPECT_EQ(progress.removed(), 0u);
}

}  // namespace kelvane
