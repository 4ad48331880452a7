/*
 * Turns a series of counts with their times into a removal rate, a time left and a line of text.
 * Counts enter a queue that is trimmed to about the last three seconds, and the rate is the slope
 * between its oldest and newest entries. The time left and the text are worked out from that rate
 * when asked for, and the caller supplies the times.
 */
#include "sim/PurgeProgress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace kelvane {

namespace {

// The counts the rate is taken over.
constexpr auto kRateWindow = std::chrono::seconds(3);

// Precision drops as the duration grows: 1.23 s gives "1.2 s", 45 s gives "45 s" and 180 s gives
// "3 min".
std::string describeDuration(PurgeProgress::Clock::duration duration) {
    const double seconds = std::chrono::duration<double>(duration).count();
    char text[32];
    if (seconds < 0.05) {
        return "under 0.1 s";
    }
    if (seconds < 10) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else if (seconds < 120) {
        std::snprintf(text, sizeof text, "%.0f s", seconds);
    } else {
        std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
    }
    return text;
}

}  // namespace

PurgeProgress::PurgeProgress(std::size_t total, Clock::time_point startedAt)
    : total_(total), left_(total), startedAt_(startedAt) {
    // This first entry, and the trimming that stops at two, keep the queue from being empty, which
    // rate() relies on.
    counts_.emplace_back(startedAt, total);
}

void PurgeProgress::count(std::size_t left, Clock::time_point at) {
    // Keeps left_ from exceeding total_, since removed() subtracts them unsigned.
    total_ = std::max(total_, left);
    left_ = left;
    counts_.emplace_back(at, left);
    // The rate is taken from the last count before the window, or before the files began to go.
    while (counts_.size() > 2 &&
           (at - counts_[1].first >= kRateWindow || counts_[1].second == counts_[0].second)) {
        // With falling counts at 0, 1, 2, 3 and 4 s, the one at 0 goes when the one at 4 arrives,
        // because the one at 1 is then 3 s old and can serve as the start.
        counts_.pop_front();
    }
}

void PurgeProgress::countRemoved(std::size_t removed, Clock::time_point at) {
    total_ = std::max(total_, removed);
    count(total_ - removed, at);
}

void PurgeProgress::end(Clock::time_point at) {
    if (!endedAt_) {
        endedAt_ = at;
    }
}

PurgeProgress::Clock::duration PurgeProgress::elapsed(Clock::time_point now) const {
    return endedAt_.value_or(now) - startedAt_;
}

std::optional<double> PurgeProgress::rate() const {
    const auto& [firstAt, firstLeft] = counts_.front();
    const auto& [lastAt, lastLeft] = counts_.back();
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    // A single count gives 0 seconds, so this also prevents a division by zero.
    if (seconds <= 0 || lastLeft >= firstLeft) {
        return std::nullopt;
    }
    return static_cast<double>(firstLeft - lastLeft) / seconds;
}

std::optional<PurgeProgress::Clock::duration> PurgeProgress::timeLeft() const {
    const std::optional<double> perSecond = rate();
    if (!perSecond) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(left_) / *perSecond));
}

std::string groupedCount(std::size_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        // Works from the right: 1234567 becomes 1234,567 and then 1,234,567.
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string describeProgress(const PurgeProgress& progress, PurgeProgress::Clock::time_point now) {
    std::string text = "removed " + groupedCount(progress.removed()) + " of " +
                       groupedCount(progress.total()) +
                       (progress.total() == 1 ? " file" : " files");
    const std::optional<double> rate = progress.rate();
    if (progress.ended() || !rate) {
        return text + " in " + describeDuration(progress.elapsed(now));
    }
    text += ", " + groupedCount(static_cast<std::size_t>(std::lround(*rate))) + " a second";
    if (const std::optional<PurgeProgress::Clock::duration> left = progress.timeLeft()) {
        const std::string duration = describeDuration(*left);
        text += (duration.starts_with("under") ? ", " : ", about ") + duration + " left";
    }
    return text;
}

}  // namespace kelvane
