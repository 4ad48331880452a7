#pragma once

// A strong reference of its own class to an object that a shared_ptr owns; nullptr while none
// does (during construction, or for an object made on the stack).

#include <memory>

namespace kelvane::inline platform {

template <typename Object>
std::shared_ptr<Object> sharedSelf(Object& object) {
    return std::static_pointer_cast<Object>(object.weak_from_this().lock());
}

}  // namespace kelvane::inline platform
