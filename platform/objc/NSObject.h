#pragma once

// The root of objects that take part in the runtime: each knows its class, and the runtime can
// hand out a strong reference to it from a plain receiver pointer when a std::shared_ptr owns it.
// The toolkit's classes below it only work so owned, and are made through their factories only
// (see MakeOnly); a plain NSObject is also a receiver of messages on its own.

#include <memory>

#include "platform/MakeOnly.h"
#include "platform/objc/Runtime.h"

namespace kelvane::inline platform {

class NSObject : public std::enable_shared_from_this<NSObject>, public MakeOnly {
  public:
    // `cls` may be nullptr for an object whose class is not known to the runtime.
    explicit NSObject(Class cls) : isa_(cls) {}
    virtual ~NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    Class objcClass() const { return isa_; }

  private:
    Class isa_;
};

}  // namespace kelvane::inline platform
