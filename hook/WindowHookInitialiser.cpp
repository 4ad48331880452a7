// The tweak's second module initialiser: installs the window hook, after the purge scheduler.

#include "hook/WindowHook.h"
#include "platform/ExceptionBoundary.h"

namespace kelvane {

namespace {

// A hook that cannot be installed, out of memory, is not installed.
__attribute__((constructor(102))) void initialiseWindowHook() {
    (void)runAtBoundary(installWindowHook);
}

}  // namespace

}  // namespace kelvane
