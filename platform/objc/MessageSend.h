#pragma once

// Sending a message: the receiver's class chain is searched for the selector and the
// implementation found is called with the receiver, the selector and the arguments. A message to
// nil does nothing and gives a value-initialised result; a selector that no class in the chain
// implements stops the process with a message, as the host platform does.

#include <cstdio>
#include <cstdlib>

#include "platform/objc/NSObject.h"
#include "platform/objc/Runtime.h"

namespace kelvane::inline platform {

template <typename Result = void, typename... Args>
Result objc_msgSend(id receiver, SEL selector, Args... args) {
    if (receiver == nullptr) {
        return Result();
    }
    IMP implementation = class_getMethodImplementation(object_getClass(receiver), selector);
    if (implementation == nullptr) {
        std::fprintf(stderr, "unrecognized selector %s sent to instance %p\n",
                     sel_getName(selector), static_cast<void*>(receiver));
        std::abort();
    }
    using Function = Result (*)(id, SEL, Args...);
    return reinterpret_cast<Function>(implementation)(receiver, selector, args...);
}

}  // namespace kelvane::inline platform
