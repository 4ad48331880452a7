#pragma once

// A serial queue: its items run one at a time, in submission order, on the default global
// queue's threads. No thread of its own is kept.

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatch/Dispatch.h"

class SerialQueue : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
  public:
    explicit SerialQueue(std::string label) : label_(std::move(label)) {}

    void async(dispatch_block_t work) override;
    const std::string& label() const override { return label_; }

  private:
    void drain();

    const std::string label_;
    std::mutex mutex_;
    std::deque<dispatch_block_t> pending_;
    bool draining_ = false;
};
