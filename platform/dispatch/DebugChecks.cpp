#include "platform/dispatch/DebugChecks.h"

#include <atomic>

namespace kelvane::inline platform {
namespace {

// KELVANE_DEBUG_CONFIGURATION is 1 in the Debug configuration of the build, else 0.
constinit std::atomic<bool> checksArmed{KELVANE_DEBUG_CONFIGURATION != 0};

}  // namespace

bool DebugChecks::armed() {
    return checksArmed.load(std::memory_order_relaxed);
}

void DebugChecks::arm(TestKey) {
    checksArmed.store(true, std::memory_order_relaxed);
}

}  // namespace kelvane::inline platform
