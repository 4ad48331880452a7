// The toolkit's classes in the object runtime, each registration in a process of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/objc/Runtime.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/OwnMethod.h"

namespace kelvane {

namespace {

// The runtime returns the same selector for the same name, so repeated calls are interchangeable.
SEL becomeKeyWindowSelector() {
    return sel_registerName("becomeKeyWindow");
}

// Names from the class itself up to its root, whose superclass is null and ends the loop. A null
// class gives an empty list.
std::vector<std::string> chainOf(Class cls) {
    std::vector<std::string> names;
    for (; cls != nullptr; cls = class_getSuperclass(cls)) {
        names.emplace_back(class_getName(cls));
    }
    return names;
}

// Counts the sends of becomeKeyWindow and forwards them to the toolkit's implementation.
int becomeKeyWindowSends = 0;
// Has to be filled before the first send reaches the counting function, which calls through it.
IMP toolkitBecomeKeyWindow = nullptr;

void countingBecomeKeyWindow(id self, SEL selector) {
    ++becomeKeyWindowSends;
    // An `IMP` must be called through its real signature, here no result and just the receiver and
    // selector.
    reinterpret_cast<void (*)(id, SEL)>(toolkitBecomeKeyWindow)(self, selector);
}

// One way to define the method: the class that must hold it itself, and the class that must not.
struct DefinitionCase {
    std::string name;
    BecomeKeyWindowDefinition definition;
    const char* definingClass;
    const char* inheritingClass;
};

class UIKitClassesTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(UIKitClassesTest, WindowsAreInstancesOfUIWindowAndBecomeKeyThroughTheRuntime) {
    // Registered classes stay in the runtime for the life of the process, so a second definition
    // could not be tried in the same one. The send counter starts at 0 there too.
    expectInFreshProcess([] {
        // `GetParam()` is static, so the lambda needs no capture.
        const DefinitionCase& tested = GetParam();
        registerUIKitClasses(tested.definition);
        Class window = objc_getClass("UIWindow");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(chainOf(window),
                  (std::vector<std::string>{"UIWindow", "UIView", "UIResponder", "NSObject"}));
        Class defining = objc_getClass(tested.definingClass);
        // `ownMethod` ignores inherited methods. In the "OnSuperclass" case `UIWindow` inherits
        // the method from `UIView`, and the next check still expects null for it.
        EXPECT_NE(ownMethod(defining, becomeKeyWindowSelector()), nullptr);
        EXPECT_EQ(ownMethod(objc_getClass(tested.inheritingClass), becomeKeyWindowSelector()),
                  nullptr);
        // The encoding reads as void result, object receiver, selector.
        EXPECT_STREQ(method_getTypeEncoding(ownMethod(defining, becomeKeyWindowSelector())), "v@:");

        // Replacing the method on the defining class reaches windows in both cases, because a send
        // climbs the superclass chain until it finds one. The call returns the old implementation,
        // which the counter then forwards to.
        Method method = ownMethod(defining, becomeKeyWindowSelector());
        toolkitBecomeKeyWindow =
            method_setImplementation(method, reinterpret_cast<IMP>(&countingBecomeKeyWindow));
        auto first = UIWindow::make(CGRectMake(0, 0, 390, 844));
        auto second = UIWindow::make(CGRectMake(0, 0, 390, 844));
        EXPECT_EQ(object_getClass(first.get()), window);
        first->makeKeyWindow();
        EXPECT_TRUE(first->isKeyWindow());
        second->makeKeyWindow();
        EXPECT_TRUE(second->isKeyWindow());
        EXPECT_FALSE(first->isKeyWindow());
        // One send for each `makeKeyWindow()`; the first window losing its key status adds none.
        EXPECT_EQ(becomeKeyWindowSends, 2);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, UIKitClassesTest,
    ::testing::Values(DefinitionCase{"OnWindow", BecomeKeyWindowDefinition::OnWindow, "UIWindow",
                                     "UIView"},
                      DefinitionCase{"OnSuperclass", BecomeKeyWindowDefinition::OnSuperclass,
                                     "UIView", "UIWindow"}),
    CaseName());

// An override of becomeKeyWindow that does not call the inherited one.
void silentBecomeKeyWindow(id, SEL) {
    ++becomeKeyWindowSends;
}

TEST(UIKitClassesSubclassTest, AWindowOfARunTimeSubclassGetsTheSubclassesImplementation) {
    expectInFreshProcess([] {
        registerUIKitClasses();
        // `PlainWindow` adds no method and so inherits the toolkit's, while `SilentWindow` gets
        // its override before it is registered. Both are registered before a window is made from
        // them.
        Class plain = objc_allocateClassPair(objc_getClass("UIWindow"), "PlainWindow");
        objc_registerClassPair(plain);
        Class silent = objc_allocateClassPair(objc_getClass("UIWindow"), "SilentWindow");
        EXPECT_TRUE(class_addMethod(silent, becomeKeyWindowSelector(),
                                    reinterpret_cast<IMP>(&silentBecomeKeyWindow), "v@:"));
        objc_registerClassPair(silent);

        auto plainWindow = UIWindow::make(CGRectMake(0, 0, 390, 844), plain);
        EXPECT_EQ(object_getClass(plainWindow.get()), plain);
        plainWindow->makeKeyWindow();
        EXPECT_TRUE(plainWindow->isKeyWindow());

        auto silentWindow = UIWindow::make(CGRectMake(0, 0, 390, 844), silent);
        silentWindow->makeKeyWindow();
        // `plainWindow` ran the toolkit's implementation, which does not count, so this single
        // send is the one to `silentWindow`.
        EXPECT_EQ(becomeKeyWindowSends, 1);
        EXPECT_FALSE(silentWindow->isKeyWindow()) << "the toolkit's own work was skipped";
    });
}

TEST(UIKitClassesOnceTest, RegisteringAgainChangesNothing) {
    expectInFreshProcess([] {
        registerUIKitClasses(BecomeKeyWindowDefinition::OnWindow);
        Class window = objc_getClass("UIWindow");
        registerUIKitClasses(BecomeKeyWindowDefinition::OnSuperclass);
        EXPECT_EQ(objc_getClass("UIWindow"), window);
        EXPECT_NE(ownMethod(window, becomeKeyWindowSelector()), nullptr);
        EXPECT_EQ(ownMethod(objc_getClass("UIView"), becomeKeyWindowSelector()), nullptr);
    });
}

TEST(UIKitClassesAbsentTest, WithoutTheClassesAWindowStillBecomesKey) {
    expectInFreshProcess([] {
        // Confirms that this process starts without the class, so the window below has no runtime
        // class and must become key without a message send.
        ASSERT_EQ(objc_getClass("UIWindow"), nullptr);
        auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
        EXPECT_EQ(object_getClass(window.get()), nullptr);
        window->makeKeyWindow();
        EXPECT_TRUE(window->isKeyWindow());
    });
}

}  // namespace

}  // namespace kelvane
