#pragma once

// The window hook: every window, the first time it becomes the key window, gets a four-finger
// long-press recogniser whose action, _handleFourFingerPress:, opens the settings screen from
// the window's root view controller.

#include "platform/foundation/NSMutableSet.h"
#include "platform/objc/Runtime.h"

namespace kelvane {

using BecomeKeyWindowIMP = void (*)(id window, SEL selector);

// The becomeKeyWindow that applied to UIWindow before the hook: its own or the one it inherited.
// Written once by installWindowHook; nullptr while none was found.
extern BecomeKeyWindowIMP savedBecomeKeyWindow;

// The windows that have received the recogniser, held for the life of the process. Created on
// first use by replacementBecomeKeyWindow; main thread only.
extern NSMutableSet<NSObject>* hookedWindows;

// Interposes becomeKeyWindow of UIWindow and adds _handleFourFingerPress: to it. Does nothing
// when there is no class "UIWindow". Runs once, when the tweak is loaded.
void installWindowHook();

// becomeKeyWindow as the hook installs it on UIWindow: runs the saved implementation first, then
// gives a window that has not had one yet its recogniser.
void replacementBecomeKeyWindow(id window, SEL selector);

}  // namespace kelvane
