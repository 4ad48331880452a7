#pragma once

// A serial queue: its items run one at a time, in submission order, on the default global
// queue's threads. No thread of its own is kept: a drain that has run out of items keeps its
// thread only for a few tens of microseconds, in case another item follows. When the global queue
// has no thread for a drain and can start none, the items waiting for it are dropped.

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "platform/MakeOnly.h"
#include "platform/ThreadSafety.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane::inline platform {

// Made through make() only: each drain holds the queue by a std::shared_ptr it takes from the
// queue itself.
class SerialQueue : public DispatchQueue,
                    public std::enable_shared_from_this<SerialQueue>,
                    public MakeOnly {
  public:
    SerialQueue(MadeByMake, std::string label) : label_(std::move(label)) {}
    static std::shared_ptr<SerialQueue> make(std::string label);

    void async(dispatch_block_t work) override;
    const std::string& label() const override { return label_; }

  private:
    void drain();
    // Whether another item is submitted within a short while after `seen` submissions; watches
    // the count without the lock.
    bool submittedWhileLingering(std::size_t seen) const;

    const std::string label_;
    Mutex mutex_;
    std::deque<dispatch_block_t> pending_ KELVANE_GUARDED_BY(mutex_);
    // Counts submissions; a lingering drain watches it. On a cache line of its own, so the
    // watching does not slow down the submitters' use of the lock and the list.
    alignas(64) std::atomic<std::size_t> submitted_{0};
    bool draining_ KELVANE_GUARDED_BY(mutex_) = false;
};

}  // namespace kelvane::inline platform
