#include "platform/uikit/UIKitClasses.h"

#include "platform/objc/Runtime.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

namespace {

// becomeKeyWindow; does nothing for a receiver that is not a window.
void becomeKeyWindow(id self, SEL /*selector*/) {
    if (auto* window = dynamic_cast<UIWindow*>(self)) {
        window->becomeKeyWindow();
    }
}

Class registerClass(Class superclass, const char* name) {
    Class cls = objc_allocateClassPair(superclass, name);
    objc_registerClassPair(cls);
    return cls;
}

}  // namespace

void registerUIKitClasses(BecomeKeyWindowDefinition definition) {
    if (objc_getClass("UIWindow") != nullptr) {
        return;
    }
    Class object = objc_getClass("NSObject");
    if (object == nullptr) {
        object = registerClass(nullptr, "NSObject");
    }
    Class responder = registerClass(object, "UIResponder");
    Class view = registerClass(responder, "UIView");
    Class window = registerClass(view, "UIWindow");
    Class definingClass = definition == BecomeKeyWindowDefinition::OnWindow ? window : view;
    // The class was made just now, so nothing stands in the way.
    (void)class_addMethod(definingClass, sel_registerName("becomeKeyWindow"),
                          reinterpret_cast<IMP>(&becomeKeyWindow), "v@:");
}

}  // namespace kelvane::inline platform
