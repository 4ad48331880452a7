#pragma once

// The typed bridge from the runtime's objects to the C++ classes that stand for their run-time
// classes: the window a receiver is, the recogniser an argument is. Code that receives an `id`
// asks here instead of casting it.

#include <memory>
#include <utility>

#include "platform/objc/NSObject.h"

namespace kelvane::inline platform {

// `object` as an instance of `Object`, held strongly; nullptr when it is nil, is not an `Object`,
// or is not owned by a std::shared_ptr.
template <typename Object>
std::shared_ptr<Object> bridge_cast(id object) {
    auto* typed = dynamic_cast<Object*>(object);
    if (typed == nullptr) {
        return nullptr;
    }
    std::shared_ptr<NSObject> owner = object->weak_from_this().lock();
    if (owner == nullptr) {
        return nullptr;
    }
    return std::shared_ptr<Object>(std::move(owner), typed);
}

}  // namespace kelvane::inline platform
