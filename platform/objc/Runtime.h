#pragma once

// A small object runtime: classes by name with superclass chains, per-class method tables,
// selectors interned by name and compared by identity, and message sending that looks the
// selector up along the receiver's class chain. A replaced or added implementation is seen by
// every later send. Safe from any thread.

#include <cstddef>

namespace kelvane::inline platform {

struct objc_class;
struct objc_selector;
struct objc_method;
class NSObject;

using Class = objc_class*;
using SEL = const objc_selector*;
using Method = objc_method*;
using IMP = void (*)();
using id = NSObject*;

SEL sel_registerName(const char* name);
const char* sel_getName(SEL selector);

// The registered class of that name, or nullptr.
Class objc_getClass(const char* name);

// Creates a class under `superclass` (nullptr for a root class); objc_registerClassPair makes it
// visible to objc_getClass. Gives nullptr when the name is taken.
Class objc_allocateClassPair(Class superclass, const char* name);
void objc_registerClassPair(Class cls);

const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);

// The class's own methods, not its superclasses'; the caller releases the list with free.
Method* class_copyMethodList(Class cls, unsigned int* outCount);

SEL method_getName(Method method);
IMP method_getImplementation(Method method);
// Gives the implementation that was replaced.
IMP method_setImplementation(Method method, IMP implementation);
const char* method_getTypeEncoding(Method method);

// Adds a method to the class itself; never replaces one the class already has (gives false).
[[nodiscard]] bool class_addMethod(Class cls, SEL name, IMP implementation, const char* types);

// The implementation a send of `name` to an instance of `cls` runs, or nullptr.
IMP class_getMethodImplementation(Class cls, SEL name);

Class object_getClass(id object);

}  // namespace kelvane::inline platform
