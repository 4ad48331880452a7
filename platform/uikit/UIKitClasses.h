#pragma once

namespace kelvane::inline platform {

// The toolkit's classes in the object runtime: NSObject <- UIResponder <- UIView <- UIWindow,
// with the toolkit's becomeKeyWindow. Windows made afterwards are instances of "UIWindow" in the
// runtime, so becomeKeyWindow and the actions sent to them go through it and can be replaced or
// added at run time. A host registers the classes once, before it loads any tweak; a process
// that never does has no class "UIWindow".

// Which class defines becomeKeyWindow: UIWindow itself, as on the device, or its superclass
// UIView, from which UIWindow then inherits it.
enum class BecomeKeyWindowDefinition {
    OnWindow,
    OnSuperclass,
};

// Registers the classes, once per process; later calls change nothing.
void registerUIKitClasses(
    BecomeKeyWindowDefinition definition = BecomeKeyWindowDefinition::OnWindow);

}  // namespace kelvane::inline platform
