#include "platform/objc/Runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/objc/RuntimeTestClasses.h"

namespace kelvane {

namespace {

TEST(SelectorTest, SameNameGivesTheSameSelector) {
    std::string name = uniqueName("selector");
    SEL first = sel_registerName(name.c_str());
    // The name is copied: changing the caller's buffer changes neither lookup nor name.
    std::string copy = name;
    SEL second = sel_registerName(copy.c_str());
    copy[0] = '#';

    EXPECT_EQ(first, second);
    EXPECT_STREQ(sel_getName(first), name.c_str());
}

TEST(SelectorTest, DifferentNamesGiveDifferentSelectors) {
    EXPECT_NE(sel_registerName(uniqueName("a").c_str()), sel_registerName(uniqueName("b").c_str()));
    // Keyword selectors are distinct from the plain name they start with.
    EXPECT_NE(sel_registerName("formatSize"), sel_registerName("formatSize:"));
}

TEST(ClassTest, RegisteredClassIsFoundByName) {
    std::string name = uniqueName("Class");
    Class cls = objc_allocateClassPair(nullptr, name.c_str());
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(objc_getClass(name.c_str()), nullptr) << "visible before registration";

    // A class is made in two steps: allocation creates it, and only registration makes it visible
    // to lookup by name.
    objc_registerClassPair(cls);

    EXPECT_EQ(objc_getClass(name.c_str()), cls);
    EXPECT_STREQ(class_getName(cls), name.c_str());
}

TEST(ClassTest, UnknownNameGivesNoClass) {
    EXPECT_EQ(objc_getClass(uniqueName("Missing").c_str()), nullptr);
}

TEST(ClassTest, TakenNameGivesNoClass) {
    std::string name = uniqueName("Class");
    Class registered = makeClass(nullptr, name);
    EXPECT_EQ(objc_allocateClassPair(nullptr, name.c_str()), nullptr);
    EXPECT_EQ(objc_getClass(name.c_str()), registered);

    std::string unregisteredName = uniqueName("Unregistered");
    ASSERT_NE(objc_allocateClassPair(nullptr, unregisteredName.c_str()), nullptr);
    // The name is taken from allocation onwards, so a second allocation fails even though the
    // first class was never registered.
    EXPECT_EQ(objc_allocateClassPair(nullptr, unregisteredName.c_str()), nullptr);
}

TEST_F(ClassChainTest, SuperclassChainEndsAtTheRoot) {
    EXPECT_EQ(class_getSuperclass(leaf), middle);
    EXPECT_EQ(class_getSuperclass(middle), root);
    EXPECT_EQ(class_getSuperclass(root), nullptr);
}

TEST_F(ClassChainTest, MethodListHoldsOwnMethodsOnlyInTheOrderAdded) {
    SEL first = sel_registerName("first");
    SEL second = sel_registerName("second");
    // Placed on the superclass to show that the list for middle leaves out what it merely
    // inherits.
    ASSERT_TRUE(class_addMethod(root, sel_registerName("inherited"), toIMP(answer<1>), "i@:"));
    ASSERT_TRUE(class_addMethod(middle, first, toIMP(answer<1>), "i@:"));
    ASSERT_TRUE(class_addMethod(middle, second, toIMP(answer<2>), "i@:"));

    unsigned int count = 0;
    Method* methods = class_copyMethodList(middle, &count);
    std::vector<SEL> names;
    for (unsigned int i = 0; i < count; ++i) {
        names.push_back(method_getName(methods[i]));
    }
    // The returned array belongs to the caller and is released with free; the methods it points to
    // are not.
    std::free(methods);

    EXPECT_EQ(names, (std::vector<SEL>{first, second}));
}

TEST_F(ClassChainTest, MethodListOfClassWithoutMethodsIsEmpty) {
    ASSERT_TRUE(class_addMethod(root, sel_registerName("inherited"), toIMP(answer<1>), "i@:"));

    // Starts at a nonzero value, so the check proves that the call wrote 0 for a class without own
    // methods.
    unsigned int count = 99;
    Method* methods = class_copyMethodList(leaf, &count);

    EXPECT_EQ(count, 0u);
    // Works whether the empty list came back as an array or as null, since free accepts null.
    std::free(methods);
}

TEST_F(ClassChainTest, TypeEncodingIsKept) {
    SEL name = sel_registerName("_handleFourFingerPress:");
    std::string types = "v@:@";
    ASSERT_TRUE(class_addMethod(root, name, toIMP(answer<1>), types.c_str()));
    // Changes the caller's buffer after the method was added, so the check below passes only if
    // the encoding was copied.
    types[0] = 'i';

    unsigned int count = 0;
    Method* methods = class_copyMethodList(root, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(method_getTypeEncoding(methods[0]), "v@:@");
    EXPECT_EQ(method_getImplementation(methods[0]), toIMP(answer<1>));
    std::free(methods);
}

TEST_F(ClassChainTest, AddingNeverReplacesAnExistingMethod) {
    SEL name = sel_registerName("value");
    ASSERT_TRUE(class_addMethod(middle, name, toIMP(answer<1>), "i@:"));

    // Differs from the first call in both function and encoding, so the checks below would notice
    // if either had been overwritten.
    EXPECT_FALSE(class_addMethod(middle, name, toIMP(answer<2>), "v@:"));

    Method method = ownMethod(middle, name);
    EXPECT_EQ(method_getImplementation(method), toIMP(answer<1>));
    EXPECT_STREQ(method_getTypeEncoding(method), "i@:");
    // Looking up through leaf shows that a subclass still reaches the first implementation as
    // well.
    EXPECT_EQ(class_getMethodImplementation(leaf, name), toIMP(answer<1>));
}

}  // namespace

}  // namespace kelvane
