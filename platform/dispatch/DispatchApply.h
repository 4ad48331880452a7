#pragma once

// Parallel iterations on a queue's workers, the calling thread taking part.

#include <cstddef>
#include <functional>

#include "platform/dispatch/Dispatch.h"

namespace kelvane::inline platform {

// Runs `block` once for each index from 0 to `iterations` - 1 and returns when every one has
// run. The calling thread runs iterations itself, and up to one fewer workers than the machine
// has cores (and than there are iterations) are asked for on `queue` to run others at the same
// time; iterations run in no set order. An iteration that no worker has taken by the time the
// calling thread is free runs on the calling thread, so the call completes there alone when no
// worker can be had (none started, or a null queue). Nothing thrown leaves the call: an
// iteration that throws ends there, and the others still run.
void dispatch_apply(std::size_t iterations, const dispatch_queue_t& queue,
                    const std::function<void(std::size_t)>& block);

}  // namespace kelvane::inline platform
