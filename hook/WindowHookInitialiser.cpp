// The tweak's second module initialiser: installs the window hook, after the purge scheduler.

#include "hook/WindowHook.h"

namespace kelvane {

namespace {

__attribute__((constructor(102))) void initialiseWindowHook() {
    installWindowHook();
}

}  // namespace

}  // namespace kelvane
