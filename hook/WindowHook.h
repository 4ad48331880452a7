#pragma once

// The window hook: every window, the first time it becomes the key window, gets a four-finger
// long-press recogniser whose action, _handleFourFingerPress:, opens the settings screen from
// the window's root view controller.

#include "platform/PassKey.h"
#include "platform/foundation/NSMutableSet.h"
#include "platform/objc/Runtime.h"

namespace kelvane {

using BecomeKeyWindowIMP = void (*)(id window, SEL selector);

// Interposes becomeKeyWindow of UIWindow and adds _handleFourFingerPress: to it. Does nothing
// when there is no class "UIWindow". Runs once, when the tweak is loaded.
void installWindowHook();

// becomeKeyWindow as the hook installs it on UIWindow: runs the saved implementation first, then
// gives a window that has not had one yet its recogniser.
void replacementBecomeKeyWindow(id window, SEL selector);

// What the hook keeps for the life of the process, as it stands: the becomeKeyWindow it saved
// (nullptr while none was found) and the windows that have received the recogniser (nullptr until
// the first has).
struct WindowHookState {
    BecomeKeyWindowIMP savedBecomeKeyWindow;
    const NSMutableSet<NSObject>* hookedWindows;
};

// Only the tests' WindowHookInspection can look at the hook's state.
using WindowHookTestKey = PassKey<class WindowHookInspection>;
WindowHookState windowHookState(WindowHookTestKey);

}  // namespace kelvane
