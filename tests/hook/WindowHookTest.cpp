// Installing the window hook into run-time class layouts of every kind, each in a process of its
// own, and the recognisers that windows receive from it.

#include "hook/WindowHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIKitClasses.h"
#include "tests/hook/HookedWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/FreshProcess.h"

namespace kelvane {

namespace {

// A becomeKeyWindow put in place of the toolkit's before the hook is installed: it records how
// many recognisers the window had when it ran, then does the toolkit's work.
IMP toolkitBecomeKeyWindow = nullptr;
// One entry is added per call of recordingBecomeKeyWindow, so the length tells how often the
// earlier implementation ran and each value what the window held at that moment.
std::vector<size_t> recognisersSeenByInherited;

// The count is taken before the toolkit's work is done, and the hook is expected to add its
// recogniser only after this function returns, so a first call should record 0.
void recordingBecomeKeyWindow(id self, SEL selector) {
    // Precondition: self is a UIWindow, because the result of the cast is dereferenced at once.
    recognisersSeenByInherited.push_back(
        dynamic_cast<UIWindow*>(self)->gestureRecognizers().size());
    // An IMP must be cast to the method's real signature before the call. toolkitBecomeKeyWindow
    // has to be set by then, so the test fills it before it makes a window key.
    reinterpret_cast<void (*)(id, SEL)>(toolkitBecomeKeyWindow)(self, selector);
}

// definition and definingClass must agree: the test looks for the method on definingClass itself
// and stops at its first assertion when it is not there.
struct DefinitionCase {
    std::string name;
    BecomeKeyWindowDefinition definition;
    const char* definingClass;
};

class WindowHookDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(WindowHookDefinitionTest, TheImplementationFoundRunsFirstAndTheWindowGetsItsRecogniser) {
    expectInFreshProcess([] {
        registerUIKitClasses(GetParam().definition);
        Class windowClass = objc_getClass("UIWindow");
        Method found =
            ownMethod(objc_getClass(GetParam().definingClass), becomeKeyWindowSelector());
        ASSERT_NE(found, nullptr);
        toolkitBecomeKeyWindow =
            method_setImplementation(found, reinterpret_cast<IMP>(&recordingBecomeKeyWindow));

        installWindowHook();
        EXPECT_EQ(reinterpret_cast<IMP>(WindowHookInspection::savedBecomeKeyWindow()),
                  reinterpret_cast<IMP>(&recordingBecomeKeyWindow));
        Method onWindow = ownMethod(windowClass, becomeKeyWindowSelector());
        ASSERT_NE(onWindow, nullptr);
        EXPECT_EQ(method_getImplementation(onWindow),
                  reinterpret_cast<IMP>(&replacementBecomeKeyWindow));
        EXPECT_STREQ(method_getTypeEncoding(onWindow), "v@:");
        Method action = ownMethod(windowClass, fourFingerPressSelector());
        ASSERT_NE(action, nullptr);
        EXPECT_STREQ(method_getTypeEncoding(action), "v@:@");

        auto window = makeWindow();
        window->makeKeyWindow();
        EXPECT_EQ(recognisersSeenByInherited, std::vector<size_t>{0});
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_EQ(fourFingerPresses(*window).size(), 1u);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, WindowHookDefinitionTest,
    ::testing::Values(DefinitionCase{"OnWindow", BecomeKeyWindowDefinition::OnWindow, "UIWindow"},
                      DefinitionCase{"Inherited", BecomeKeyWindowDefinition::OnSuperclass,
                                     "UIView"}),
    CaseName());

TEST(WindowHookTest, AnInheritedImplementationStaysWithTheSuperclassAndItsOtherSubclasses) {
    expectInFreshProcess([] {
        registerUIKitClasses(BecomeKeyWindowDefinition::OnSuperclass);
        Class view = objc_getClass("UIView");
        Class otherView = objc_allocateClassPair(view, "OtherView");
        objc_registerClassPair(otherView);
        const IMP inherited = class_getMethodImplementation(view, becomeKeyWindowSelector());

        installWindowHook();
        EXPECT_EQ(reinterpret_cast<IMP>(WindowHookInspection::savedBecomeKeyWindow()), inherited);
        EXPECT_EQ(method_getImplementation(ownMethod(view, becomeKeyWindowSelector())), inherited);
        EXPECT_EQ(class_getMethodImplementation(otherView, becomeKeyWindowSelector()), inherited);
        EXPECT_EQ(ownMethod(view, fourFingerPressSelector()), nullptr);

        NSObject other(otherView);
        objc_msgSend(&other, becomeKeyWindowSelector());
        EXPECT_EQ(WindowHookInspection::hookedWindows(), nullptr)
            << "the replacement ran for another subclass";
    });
}

TEST(WindowHookTest, AWindowGetsOneRecogniserHoweverOftenItBecomesKey) {
    expectInFreshProcess([] {
        registerUIKitClasses();
        installWindowHook();
        auto first = makeWindow();
        auto second = makeWindow();
        first->makeKeyWindow();
        second->makeKeyWindow();
        first->makeKeyWindow();
        first->makeKeyWindow();

        ASSERT_EQ(first->gestureRecognizers().size(), 1u);
        ASSERT_EQ(fourFingerPresses(*first).size(), 1u);
        ASSERT_EQ(fourFingerPresses(*second).size(), 1u);
        auto press = fourFingerPresses(*first).front();
        EXPECT_NE(press, fourFingerPresses(*second).front());
        EXPECT_EQ(press->view(), first);
        EXPECT_EQ(press->allowableMovement(), 10);
        EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible);
        ASSERT_NE(WindowHookInspection::hookedWindows(), nullptr);
        EXPECT_EQ(WindowHookInspection::hookedWindows()->count(), 2u);
        EXPECT_TRUE(WindowHookInspection::hookedWindows()->containsObject(first.get()));
        EXPECT_TRUE(WindowHookInspection::hookedWindows()->containsObject(second.get()));
    });
}

TEST(WindowHookTest, AWindowThatNeverBecomesKeyGetsNothingAndARemovedRecogniserStaysRemoved) {
    expectInFreshProcess([] {
        registerUIKitClasses();
        installWindowHook();
        auto never = makeWindow();
        auto window = makeWindow();
        window->makeKeyWindow();
        // After this the window's list is empty, as it was before its first time as key. Since
        // nothing comes back, the hook cannot be deciding by the recognisers a window has now; it
        // must remember the window itself.
        window->removeGestureRecognizer(window->gestureRecognizers().front());
        window->makeKeyWindow();
        EXPECT_TRUE(window->gestureRecognizers().empty());
        EXPECT_TRUE(never->gestureRecognizers().empty());
    });
}

// Overrides of becomeKeyWindow in run-time subclasses of UIWindow.
void silentBecomeKeyWindow(id, SEL) {}

// The superclass is worked out from the object's run-time class, so the override must sit on
// exactly that class. If a further subclass inherited it, the lookup would return this same
// function and the call would never end.
void forwardingBecomeKeyWindow(id self, SEL selector) {
    Class superclass = class_getSuperclass(object_getClass(self));
    reinterpret_cast<void (*)(id, SEL)>(class_getMethodImplementation(superclass, selector))(
        self, selector);
}

// With a null override the class simply inherits from UIWindow. The method is added between
// allocating and registering the class, and the name must not be in use yet in the process, or no
// class is allocated.
Class makeSubclass(const char* name, void (*override)(id, SEL)) {
    Class cls = objc_allocateClassPair(objc_getClass("UIWindow"), name);
    if (override != nullptr) {
        EXPECT_TRUE(class_addMethod(cls, becomeKeyWindowSelector(), reinterpret_cast<IMP>(override),
                                    "v@:"));
    }
    objc_registerClassPair(cls);
    return cls;
}

TEST(WindowHookTest, SubclassesAreCoveredUnlessTheirOverrideSkipsTheInheritedImplementation) {
    expectInFreshProcess([] {
        registerUIKitClasses();
        installWindowHook();
        auto plain = makeWindow(makeSubclass("PlainWindow", nullptr));
        auto forwarding = makeWindow(makeSubclass("ForwardingWindow", &forwardingBecomeKeyWindow));
        auto silent = makeWindow(makeSubclass("SilentWindow", &silentBecomeKeyWindow));
        for (const auto& window : {plain, forwarding, silent}) {
            window->makeKeyWindow();
            window->makeKeyWindow();
        }
        EXPECT_EQ(fourFingerPresses(*plain).size(), 1u);
        EXPECT_EQ(fourFingerPresses(*forwarding).size(), 1u);
        EXPECT_TRUE(silent->gestureRecognizers().empty());
        EXPECT_FALSE(WindowHookInspection::hookedWindows()->containsObject(silent.get()));
    });
}

TEST(WindowHookTest, WithoutBecomeKeyWindowAnywhereOnlyTheActionIsAdded) {
    expectInFreshProcess([] {
        Class root = objc_allocateClassPair(nullptr, "NSObject");
        objc_registerClassPair(root);
        Class view = objc_allocateClassPair(root, "UIView");
        objc_registerClassPair(view);
        Class windowClass = objc_allocateClassPair(view, "UIWindow");
        objc_registerClassPair(windowClass);

        installWindowHook();
        EXPECT_EQ(WindowHookInspection::savedBecomeKeyWindow(), nullptr);
        EXPECT_EQ(class_getMethodImplementation(windowClass, becomeKeyWindowSelector()), nullptr);
        EXPECT_NE(ownMethod(windowClass, fourFingerPressSelector()), nullptr);

        auto window = makeWindow();
        window->makeKeyWindow();
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_TRUE(window->gestureRecognizers().empty());
        EXPECT_EQ(WindowHookInspection::hookedWindows(), nullptr);
    });
}

TEST(WindowHookTest, WithoutAUIWindowClassNothingIsInstalled) {
    expectInFreshProcess([] {
        installWindowHook();
        EXPECT_EQ(objc_getClass("UIWindow"), nullptr);
        EXPECT_EQ(WindowHookInspection::savedBecomeKeyWindow(), nullptr);
        auto window = makeWindow(nullptr);
        window->makeKeyWindow();
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_TRUE(window->gestureRecognizers().empty());
        EXPECT_EQ(WindowHookInspection::hookedWindows(), nullptr);
    });
}

TEST(WindowHookTest, TheReplacementStopsTheProcessOffTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { replacementBecomeKeyWindow(nullptr, nullptr); }).join(),
                 "expected to execute on queue \\[main-queue\\]");
}

}  // namespace

}  // namespace kelvane
