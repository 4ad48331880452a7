#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/objc/Runtime.h"
#include "tests/support/OwnMethod.h"

namespace kelvane {

// Classes are never freed and their names are process-wide, so every test names its classes and
// selectors after itself.
inline std::string uniqueName(const std::string& stem) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name() + "." + stem;
}

// Creates and registers a class.
inline Class makeClass(Class superclass, const std::string& name) {
    Class cls = objc_allocateClassPair(superclass, name.c_str());
    objc_registerClassPair(cls);
    return cls;
}

// An implementation that answers `value`, so a send shows which implementation ran.
template <int value>
int answer(id, SEL) {
    return value;
}

template <typename Function>
IMP toIMP(Function* function) {
    return reinterpret_cast<IMP>(function);
}

// Root <- Middle <- Leaf, plus Sibling beside Middle under Root; fresh classes for every test.
class ClassChainTest : public testing::Test {
  protected:
    Class root = makeClass(nullptr, uniqueName("Root"));
    Class middle = makeClass(root, uniqueName("Middle"));
    Class leaf = makeClass(middle, uniqueName("Leaf"));
    Class sibling = makeClass(root, uniqueName("Sibling"));
};

}  // namespace kelvane
