// Linked into every test program: the debug checks are armed before its first test, whatever
// the configuration of the build, so the tests run with them on.

#include "platform/dispatch/DebugChecks.h"

namespace kelvane {

class ArmedDebugChecks {
  public:
    ArmedDebugChecks() { DebugChecks::arm(DebugChecks::TestKey()); }
};

namespace {

const ArmedDebugChecks armed;

}  // namespace
}  // namespace kelvane
