#pragma once

// Puts a fresh diagnostic-log state in force for the life of the scope: the log's location, its
// group info and its queue are settled anew by the first line or logFilePath call inside it. At
// the end the lines still queued are written, and the state in force before comes back. Only for
// test programs that link the log.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "log/LogState.h"
#include "tests/support/LogQueueDrain.h"

namespace kelvane {

class FreshLogState {
  public:
    FreshLogState()
        : state_(std::make_unique<LogState>()),
          previous_(LogState::exchange(LogState::TestKey(), state_.get())) {}
    ~FreshLogState() {
        // Lines queued before now belong to this state and are written before it goes.
        const bool drained = LogQueueDrain::wait(std::chrono::seconds(10));
        (void)LogState::exchange(LogState::TestKey(), previous_);
        if (!drained) {
            ADD_FAILURE() << "the log queue did not drain";
            // A late append may still use it.
            (void)state_.release();
        }
    }
    FreshLogState(const FreshLogState&) = delete;
    FreshLogState& operator=(const FreshLogState&) = delete;

  private:
    std::unique_ptr<LogState> state_;
    LogState* previous_;
};

}  // namespace kelvane
