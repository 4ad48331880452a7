// The tweak's first module initialiser: schedules the automatic purge once, 2 seconds after load,
// on the background-priority global queue, and returns at once.

#include "core/AutomaticPurge.h"
#include "platform/ExceptionBoundary.h"
#include "platform/dispatch/Dispatch.h"

namespace kelvane {

namespace {

constexpr int64_t kPurgeDelayNanoseconds = 2000000000;

// A pass that fails on the way, out of memory in the limit's read say, ends there: what it has
// not removed yet stays. A purge that cannot even be scheduled never runs.
__attribute__((constructor(101))) void schedulePurge() {
    (void)runAtBoundary([] {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, kPurgeDelayNanoseconds),
                       dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                       [] { (void)runAtBoundary(autoClearCache); });
    });
}

}  // namespace

}  // namespace kelvane
