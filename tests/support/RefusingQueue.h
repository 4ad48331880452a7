#pragma once

// A dispatch queue that refuses every item, as a queue does that cannot start a thread.

#include <string>
#include <system_error>

#include "platform/dispatch/Dispatch.h"

namespace kelvane {

class RefusingQueue : public DispatchQueue {
  public:
    void async(dispatch_block_t /*work*/) override {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    const std::string& label() const override { return label_; }

  private:
    std::string label_ = "test.refusing";
};

}  // namespace kelvane
