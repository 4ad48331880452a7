#pragma once

#include <cstdlib>

#include "platform/objc/Runtime.h"

namespace kelvane {

// The class's own method for `selector` (not a superclass's), or nullptr.
inline Method ownMethod(Class cls, SEL selector) {
    unsigned int count = 0;
    Method* methods = class_copyMethodList(cls, &count);
    Method found = nullptr;
    for (unsigned int i = 0; i < count && found == nullptr; ++i) {
        if (method_getName(methods[i]) == selector) {
            found = methods[i];
        }
    }
    std::free(methods);
    return found;
}

}  // namespace kelvane
