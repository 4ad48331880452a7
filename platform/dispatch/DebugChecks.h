#pragma once

// Whether the debug checks (dispatch_assert_queue_debug) check anything. A build in the Debug
// configuration checks from the start. A build in any other configuration, which is what is
// installed and what users run, checks nothing, so that no check ever stops a host, until a test
// arms the checks: every test program runs with them armed, whatever the configuration.

#include "platform/PassKey.h"

namespace kelvane {
class ArmedDebugChecks;
}  // namespace kelvane

namespace kelvane::inline platform {

class DebugChecks {
  public:
    // Only the tests' ArmedDebugChecks can arm the checks.
    using TestKey = PassKey<kelvane::ArmedDebugChecks>;

    static bool armed();
    static void arm(TestKey);
};

}  // namespace kelvane::inline platform
