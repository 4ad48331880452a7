#pragma once

// Where control goes back to the host: the exported functions, the module initialisers, the
// methods the host's runtime calls, the toolkit's callbacks and the work handed to queues. The
// host has no handler for the library's exceptions, and one that leaves a block or a callback
// ends the process, so none goes further than such a place: an operation that runs out of memory
// (std::bad_alloc), or meets any other exception, ends there like any other failed operation.
// Plain C++; it carries over to the device unchanged.

#include <utility>

namespace kelvane::inline platform {

// Runs `work`; whether it ran to its end, false when an exception ended it.
template <typename Work>
bool runAtBoundary(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        return false;
    }
}

// What `work` gives, or `failed` when an exception ended it.
template <typename Work, typename Value>
Value valueAtBoundary(Work&& work, Value failed) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return failed;
    }
}

}  // namespace kelvane::inline platform
