#pragma once

// The root of objects that take part in the runtime: each knows its class, and the runtime can
// hand out a strong reference to it from a plain receiver pointer.

#include <memory>

#include "platform/objc/Runtime.h"

class NSObject : public std::enable_shared_from_this<NSObject> {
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
