#pragma once

// How a purge goes, as the status thread counts it from outside: how many purgeable files there
// were when it started, how many are left at each count, how fast they went lately, and when it
// ended. Removals that failed, and why, come from elsewhere (the log's failure lines, or why the
// media folder refuses removals).

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/dispatch/MainRunLoop.h"

namespace kelvane {

class PurgeProgress {
  public:
    using Clock = MainRunLoop::Clock;

    PurgeProgress(std::size_t total, Clock::time_point startedAt);

    // What is left at `at`. A count above the total raises the total: files came meanwhile.
    void count(std::size_t left, Clock::time_point at);
    // How many were removed by `at`, where only that is known; more than the total raises it.
    void countRemoved(std::size_t removed, Clock::time_point at);
    void end(Clock::time_point at);

    std::size_t total() const { return total_; }
    std::size_t left() const { return left_; }
    std::size_t removed() const { return total_ - left_; }
    bool ended() const { return endedAt_.has_value(); }
    Clock::time_point startedAt() const { return startedAt_; }
    // When it ended, or now while it runs.
    Clock::duration elapsed(Clock::time_point now) const;
    // Files removed a second over the last few seconds of counts; none before two counts apart
    // or while nothing went.
    std::optional<double> rate() const;
    // How long what is left takes at that rate.
    std::optional<Clock::duration> timeLeft() const;

    bool operator==(const PurgeProgress&) const = default;

  private:
    std::size_t total_;
    std::size_t left_;
    Clock::time_point startedAt_;
    std::optional<Clock::time_point> endedAt_;
    // The recent counts, oldest first: when, and how many were left.
    std::deque<std::pair<Clock::time_point, std::size_t>> counts_;
};

// "1,234,567": a count with thousands separated, as the status lines show counts.
std::string groupedCount(std::size_t count);

// "removed 1,234 of 276,234 files, 25,000 a second, about 11 s left", or "removed 0 of 276 files
// in 3 s" before any went; "removed 276 of 276 files in 1.2 s" once it ended.
std::string describeProgress(const PurgeProgress& progress, PurgeProgress::Clock::time_point now);

}  // namespace kelvane
