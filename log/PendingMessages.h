#pragma once

// The messages handed to the log and not yet written, in the order in which they were handed
// over. Any thread adds one; the log queue takes all that are there at once. A message waiting
// costs its bytes and a length, and no queue item or memory block of its own.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadSafety.h"

namespace kelvane {

class PendingMessages {
  public:
    // Adds a message after those added before it.
    void append(std::string_view message) KELVANE_EXCLUDES(mutex_);

    // Takes every message added so far and hands each, in order, to `writeLine`; messages added
    // meanwhile wait for the next call. On the log queue only, which makes one call at a time.
    void writeEach(const std::function<void(std::string_view)>& writeLine) KELVANE_EXCLUDES(mutex_);

  private:
    // The messages' bytes one after the other, and each one's length.
    struct Batch {
        std::string text;
        std::vector<std::size_t> lengths;
    };

    Mutex mutex_;
    Batch waiting_ KELVANE_GUARDED_BY(mutex_);
    // The batch being written, kept between calls (emptied) so that its memory is taken again
    // only when a larger batch comes.
    Batch taken_;
};

}  // namespace kelvane
