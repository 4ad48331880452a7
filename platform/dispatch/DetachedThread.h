#pragma once

// Starting a thread without exceptions: when the system cannot start one (a limit on processes
// and threads, or on address space), the caller is told and decides what becomes of the work.

#include <functional>

namespace kelvane::inline platform {

// Starts a detached thread that runs `body`. False when no thread could start; `body` is then
// discarded unrun.
[[nodiscard]] bool startDetachedThread(std::function<void()> body);

}  // namespace kelvane::inline platform
