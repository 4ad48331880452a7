#include "hook/WindowHook.h"

#include <cstdlib>
#include <memory>

#include "platform/ExceptionBoundary.h"
#include "platform/LeakedForProcess.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/objc/ObjectBridge.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/SettingsScreen.h"

namespace kelvane {

namespace {

// The becomeKeyWindow that applied to UIWindow before the hook: its own or the one it inherited.
// Written once by installWindowHook; nullptr while none was found.
BecomeKeyWindowIMP savedBecomeKeyWindow = nullptr;

// The windows that have received the recogniser, held for the life of the process. Created on
// first use by replacementBecomeKeyWindow; main thread only.
NSMutableSet<NSObject>* hookedWindows = nullptr;

constexpr uint64_t kFingersRequired = 4;
constexpr NSTimeInterval kPressDuration = 1.0;
// Returns nothing; takes the receiver, the selector and one object, the recogniser.
constexpr const char* kFourFingerPressTypes = "v@:@";

SEL becomeKeyWindowSelector() {
    static const SEL selector = sel_registerName("becomeKeyWindow");
    return selector;
}

SEL fourFingerPressSelector() {
    static const SEL selector = sel_registerName("_handleFourFingerPress:");
    return selector;
}

// The class's own method for `selector`, or nullptr.
Method ownMethod(Class cls, SEL selector) {
    // class_copyMethodList leaves out inherited methods. class_getInstanceMethod would also find a
    // superclass's method, and setting that one's implementation would change the superclass's
    // other subclasses too.
    unsigned int count = 0;
    Method* methods = class_copyMethodList(cls, &count);
    Method found = nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        if (method_getName(methods[i]) == selector) {
            found = methods[i];
            break;
        }
    }
    // The list is the caller's to free, but the Method handles in it belong to the runtime, so
    // found stays valid. A class without methods gives a null list and a count of 0.
    std::free(methods);
    return found;
}

// _handleFourFingerPress: presents a new settings screen once the press has begun.
void presentSettingsOnPress(id self, id sender) {
    std::shared_ptr<UIGestureRecognizer> recognizer = bridge_cast<UIGestureRecognizer>(sender);
    if (recognizer == nullptr || recognizer->state() != UIGestureRecognizerStateBegan) {
        return;
    }
    std::shared_ptr<UIWindow> window = bridge_cast<UIWindow>(self);
    if (window == nullptr) {
        return;
    }
    std::shared_ptr<UIViewController> root = window->rootViewController();
    if (root == nullptr) {
        return;
    }
    root->presentViewController(UINavigationController::make(makeSettingsScreen()), true, nullptr);
}

// Called by the toolkit: a screen that cannot be made, out of memory, is not presented.
void _handleFourFingerPress(id self, SEL /*selector*/, id sender) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    (void)runAtBoundary([&] { presentSettingsOnPress(self, sender); });
}

// Gives a window that became the key window its gesture, the first time only.
void addGestureOnce(id window) {
    if (hookedWindows == nullptr) {
        hookedWindows = &leakedForProcess<NSMutableSet<NSObject>>();
    }
    std::shared_ptr<UIWindow> uiWindow = bridge_cast<UIWindow>(window);
    if (uiWindow == nullptr || hookedWindows->containsObject(window)) {
        return;
    }
    // The gesture is made before the window is recorded: out of memory, a window is never
    // recorded without one, and the next time it becomes key it gets one.
    auto recognizer = UILongPressGestureRecognizer::make(uiWindow, fourFingerPressSelector());
    recognizer->setNumberOfTouchesRequired(kFingersRequired);
    recognizer->setMinimumPressDuration(kPressDuration);
    hookedWindows->addObject(uiWindow);
    uiWindow->addGestureRecognizer(recognizer);
}

}  // namespace

void installWindowHook() {
    Class windowClass = objc_getClass("UIWindow");
    if (windowClass == nullptr) {
        return;
    }
    for (Class cls = windowClass; cls != nullptr; cls = class_getSuperclass(cls)) {
        Method method = ownMethod(cls, becomeKeyWindowSelector());
        if (method == nullptr) {
            continue;
        }
        if (cls == windowClass) {
            savedBecomeKeyWindow = reinterpret_cast<BecomeKeyWindowIMP>(method_setImplementation(
                method, reinterpret_cast<IMP>(&replacementBecomeKeyWindow)));
        } else {
            // Added to UIWindow alone, so the superclass and its other subclasses keep theirs.
            savedBecomeKeyWindow =
                reinterpret_cast<BecomeKeyWindowIMP>(method_getImplementation(method));
            (void)class_addMethod(windowClass, becomeKeyWindowSelector(),
                                  reinterpret_cast<IMP>(&replacementBecomeKeyWindow),
                                  method_getTypeEncoding(method));
        }
        // The nearest class that has the method is the one whose code ran before; going on would
        // overwrite the saved pointer with an ancestor's.
        break;
    }
    // Neither addition's result is looked at: a method already there stays as it is.
    (void)class_addMethod(windowClass, fourFingerPressSelector(),
                          reinterpret_cast<IMP>(&_handleFourFingerPress), kFourFingerPressTypes);
}

void replacementBecomeKeyWindow(id window, SEL selector) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    // The host's own implementation, whatever it does, as without the hook.
    savedBecomeKeyWindow(window, selector);
    // Out of memory, the window gets no gesture this time.
    (void)runAtBoundary([window] { addGestureOnce(window); });
}

WindowHookState windowHookState(WindowHookTestKey) {
    return {savedBecomeKeyWindow, hookedWindows};
}

}  // namespace kelvane
