#pragma once

// Paces an operation that hands the log many lines against the log's own progress. Lines that
// wait for the log are held in memory, so before handing over another chunk of lines the
// operation waits until the log has written all but the last few chunks: a log slower than the
// operation then holds a few chunks at most, however many lines there are. A log that writes
// nothing for about a second is taken to be stuck: from then on, for the rest of the operation,
// nothing waits for it any more, so that a stuck log holds the caller up for a second at most.
// The lines handed over after that are all kept, and written once the log moves again; until
// then they are held in memory. One pacing serves one operation, on one thread.

#include <chrono>
#include <cstddef>
#include <deque>
#include <future>

namespace kelvane {

class LogPacing {
  public:
    // Chunks of lines the log may hold unwritten while more are handed over: enough to ride out
    // a log that falls behind for a moment, few enough to take little memory (about 250 KiB for
    // a chunk of 1,024 lines).
    static constexpr std::size_t kChunksAhead = 4;

    // How long the log may write nothing before it is taken to be stuck: far longer than a
    // healthy log takes for a chunk (a few milliseconds), short enough that a person waiting
    // for the operation hardly notices.
    static constexpr std::chrono::milliseconds kStuckAfter{1000};

    // Waits, bounded as above, until the log has written all but kChunksAhead - 1 of the chunks
    // handed over so far.
    void waitUntilFewAreLeft();

    // The lines of one more chunk have been handed to the log.
    void chunkHandedOver();

    // Whether the log was taken to be stuck, so that nothing waits for it any more.
    bool gaveUp() const { return gaveUp_; }

  private:
    // One for each chunk handed over and not yet known to be written, oldest first: ready once
    // the log has written that chunk's last line.
    std::deque<std::future<void>> written_;
    bool gaveUp_ = false;
};

}  // namespace kelvane
