#pragma once

#include <utility>

namespace kelvane::inline platform {

// Makes a process-wide object that is never destroyed, held where it is used by a function-local
// static reference:
//
//     static auto& queue = leakedForProcess<MainQueue>();
//
// Work may still run on other threads while the process exits (a global queue's workers, a pass
// of the automatic purge, a line the log queue appends), and the destructors of static objects run
// then: an object destroyed under that work would be used after it had gone. Leaked, it stays
// valid to the end. The static reference keeps it reachable, so a leak checker does not count it.
template <class T, class... Arguments>
T& leakedForProcess(Arguments&&... arguments) {
    return *new T(std::forward<Arguments>(arguments)...);
}

}  // namespace kelvane::inline platform
