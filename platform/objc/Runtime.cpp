#include "platform/objc/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/LeakedForProcess.h"
#include "platform/ThreadSafety.h"
#include "platform/objc/NSObject.h"

namespace kelvane::inline platform {

// Selectors, classes and methods are created once and never freed, so every pointer handed out
// stays valid for the life of the process. Names and type encodings never change after creation
// and are read without the lock; superclass links are set at creation and never change either.

namespace {

struct RuntimeTables {
    // One reader-writer lock for every table, and for the registration and methods of every
    // class: sends and lookups share it, changes take it alone.
    SharedMutex mutex;
    // The keys view the names held by the selectors and classes themselves.
    std::unordered_map<std::string_view, objc_selector*> selectors KELVANE_GUARDED_BY(mutex);
    // Allocated, registered or not.
    std::unordered_map<std::string_view, Class> classes KELVANE_GUARDED_BY(mutex);
};

RuntimeTables& tables() {
    static auto& runtimeTables = leakedForProcess<RuntimeTables>();
    return runtimeTables;
}

}  // namespace

struct objc_selector {
    std::string name;
};

struct objc_method {
    SEL name;
    IMP implementation KELVANE_GUARDED_BY(tables().mutex);
    // Empty when the method was added with null types, which stays distinct from an empty
    // encoding.
    std::optional<std::string> types;
};

struct objc_class {
    std::string name;
    Class superclass;
    bool registered KELVANE_GUARDED_BY(tables().mutex) = false;
    // In the order they were added.
    std::vector<Method> methods KELVANE_GUARDED_BY(tables().mutex){};
    // Holds the same methods as the list above, keyed for lookup; class_addMethod must extend
    // both.
    std::unordered_map<SEL, Method> methodsBySelector KELVANE_GUARDED_BY(tables().mutex){};
};

SEL sel_registerName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    RuntimeTables& runtime = tables();
    {
        ReaderLock lock(runtime.mutex);
        if (auto found = runtime.selectors.find(name); found != runtime.selectors.end()) {
            return found->second;
        }
    }
    WriterLock lock(runtime.mutex);
    // Another thread may have registered the name between the two locks.
    if (auto found = runtime.selectors.find(name); found != runtime.selectors.end()) {
        return found->second;
    }
    auto* selector = new objc_selector{name};
    // The key must view the selector's own copy of the name: a view of the caller's buffer would
    // dangle once that buffer goes.
    runtime.selectors.emplace(selector->name, selector);
    return selector;
}

const char* sel_getName(SEL selector) {
    return selector == nullptr ? "<null selector>" : selector->name.c_str();
}

Class objc_getClass(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    ReaderLock lock(tables().mutex);
    auto found = tables().classes.find(name);
    // A class between allocation and registration counts as not found, although its name is
    // already taken.
    if (found == tables().classes.end() || !found->second->registered) {
        return nullptr;
    }
    return found->second;
}

Class objc_allocateClassPair(Class superclass, const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    RuntimeTables& runtime = tables();
    WriterLock lock(runtime.mutex);
    if (runtime.classes.contains(name)) {
        return nullptr;
    }
    auto* cls = new objc_class{.name = name, .superclass = superclass};
    runtime.classes.emplace(cls->name, cls);
    return cls;
}

void objc_registerClassPair(Class cls) {
    if (cls == nullptr) {
        return;
    }
    WriterLock lock(tables().mutex);
    cls->registered = true;
}

const char* class_getName(Class cls) {
    return cls == nullptr ? "nil" : cls->name.c_str();
}

Class class_getSuperclass(Class cls) {
    return cls == nullptr ? nullptr : cls->superclass;
}

Method* class_copyMethodList(Class cls, unsigned int* outCount) {
    unsigned int count = 0;
    Method* list = nullptr;
    if (cls != nullptr) {
        // The size and the copy are taken under one hold of the lock; a method added between them
        // would make the copy overrun the block.
        ReaderLock lock(tables().mutex);
        count = static_cast<unsigned int>(cls->methods.size());
        if (count > 0) {
            // malloc matches the free that the caller uses. With no methods the list stays null
            // and the count is 0, which free also accepts.
            list = static_cast<Method*>(std::malloc(count * sizeof(Method)));
            if (list == nullptr) {
                std::fprintf(stderr, "out of memory copying the %u methods of %s\n", count,
                             cls->name.c_str());
                std::abort();
            }
            std::copy(cls->methods.begin(), cls->methods.end(), list);
        }
    }
    if (outCount != nullptr) {
        *outCount = count;
    }
    return list;
}

SEL method_getName(Method method) {
    return method == nullptr ? nullptr : method->name;
}

IMP method_getImplementation(Method method) {
    if (method == nullptr) {
        return nullptr;
    }
    ReaderLock lock(tables().mutex);
    return method->implementation;
}

IMP method_setImplementation(Method method, IMP implementation) {
    if (method == nullptr) {
        return nullptr;
    }
    // Reading the old value and writing the new one share one exclusive hold, so two threads
    // putting B and C over A get back A and B, or A and C, never A twice.
    WriterLock lock(tables().mutex);
    IMP replaced = method->implementation;
    method->implementation = implementation;
    return replaced;
}

const char* method_getTypeEncoding(Method method) {
    if (method == nullptr || !method->types) {
        return nullptr;
    }
    return method->types->c_str();
}

bool class_addMethod(Class cls, SEL name, IMP implementation, const char* types) {
    if (cls == nullptr || name == nullptr) {
        return false;
    }
    WriterLock lock(tables().mutex);
    // Only the class's own table is checked, so a method that overrides an inherited one can be
    // added.
    if (cls->methodsBySelector.contains(name)) {
        return false;
    }
    auto* method = new objc_method{
        name, implementation, types == nullptr ? std::nullopt : std::optional<std::string>(types)};
    cls->methods.push_back(method);
    cls->methodsBySelector.emplace(name, method);
    return true;
}

IMP class_getMethodImplementation(Class cls, SEL name) {
    ReaderLock lock(tables().mutex);
    // The nearest class wins: if C derives from B and B from A, and both B and A implement the
    // selector, an instance of C gets B's. The lock is released on return, before objc_msgSend
    // calls the result, so an implementation may itself add or replace methods.
    for (Class current = cls; current != nullptr; current = current->superclass) {
        if (auto found = current->methodsBySelector.find(name);
            found != current->methodsBySelector.end()) {
            return found->second->implementation;
        }
    }
    return nullptr;
}

Class object_getClass(id object) {
    return object == nullptr ? nullptr : object->objcClass();
}

}  // namespace kelvane::inline platform
