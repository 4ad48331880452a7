#pragma once

// Runs work that must not block, such as a walk over a folder that holds FIFOs, on a thread of
// its own and waits for it until a deadline. Work that is still running then is reported and the
// test process ends at once: the blocked thread holds the test's objects, so nothing may be torn
// down under it. `beforeExit` runs first then, to undo what would outlive the process (an
// immutable flag that would keep the test's folder from ever being removed).

#include <chrono>
#include <functional>

namespace kelvane {

void runBounded(const char* what, std::chrono::seconds deadline, std::function<void()> work,
                const std::function<void()>& beforeExit = {});

}  // namespace kelvane
