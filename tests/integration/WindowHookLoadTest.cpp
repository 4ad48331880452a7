// The built tweak loaded with dlopen into a process with the toolkit, or without it, each load in
// a process of its own: its second module initialiser hooks the windows.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/objc/Runtime.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TouchScript.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The handle is not closed, so the hook's code stays mapped for as long as the windows may call
// it. A failed ASSERT leaves only this helper, not the test that called it.
void loadTweak() {
    void* tweak = dlopen(KELVANE_TWEAK_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(tweak, nullptr) << dlerror();
}

// The root view controller is needed because the settings screen is presented from it; the test
// looks for the screen there.
std::shared_ptr<UIWindow> makeWindow() {
    auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    window->setRootViewController(UIViewController::make());
    return window;
}

struct LoadCase {
    std::string name;
    BecomeKeyWindowDefinition definition;
};

class WindowHookLoadTest : public ::testing::TestWithParam<LoadCase> {};

// Follows the whole chain in the built library: hook on loading, recogniser on becoming key,
// touches, and the screen that is presented.
TEST_P(WindowHookLoadTest, AWindowMadeKeyAfterLoadingOpensTheSettingsScreenOnAFourFingerPress) {
    expectInFreshProcess([] {
        // The classes must be registered before the tweak is loaded, because the hook looks for
        // UIWindow while dlopen is running.
        registerUIKitClasses(GetParam().definition);
        loadTweak();
        EXPECT_NE(class_getMethodImplementation(objc_getClass("UIWindow"),
                                                sel_registerName("_handleFourFingerPress:")),
                  nullptr);
        auto window = makeWindow();
        auto other = makeWindow();
        // The first window becomes key twice with the other one in between, and must still have a
        // single recogniser.
        window->makeKeyWindow();
        other->makeKeyWindow();
        window->makeKeyWindow();
        EXPECT_TRUE(window->isKeyWindow());
        ASSERT_EQ(window->gestureRecognizers().size(), 1u);
        // The list holds base-class pointers; the cast gives null for another kind of recogniser,
        // which the assertion catches before the press is read.
        auto press = std::dynamic_pointer_cast<UILongPressGestureRecognizer>(
            window->gestureRecognizers().front());
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->numberOfTouchesRequired(), 4u);
        EXPECT_EQ(press->minimumPressDuration(), 1.0);

        using namespace touches;
        // Four fingers match the touches required, and holding for 1300 ms passes the minimum of
        // 1.0 second with 300 ms to spare.
        play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        // If nothing was presented, the cast passes the null on and the assertion below reports
        // it.
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(
            window->rootViewController()->presentedViewController());
        ASSERT_NE(navigation, nullptr);
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(navigation->topViewController()->title(), "Kelvane");
    });
}

INSTANTIATE_TEST_SUITE_P(Definitions, WindowHookLoadTest,
                         ::testing::Values(LoadCase{"BecomeKeyWindowOnUIWindow",
                                                    BecomeKeyWindowDefinition::OnWindow},
                                           LoadCase{"BecomeKeyWindowInherited",
                                                    BecomeKeyWindowDefinition::OnSuperclass}),
                         CaseName());

// Loading must succeed without the toolkit's classes, and windows must go on working with no
// recogniser added.
TEST(WindowHookLoadWithoutToolkitTest, LoadingIntoAProcessWithoutUIWindowHooksNothing) {
    expectInFreshProcess([] {
        loadTweak();
        EXPECT_EQ(objc_getClass("UIWindow"), nullptr);
        auto window = makeWindow();
        window->makeKeyWindow();
        EXPECT_TRUE(window->isKeyWindow());
        EXPECT_TRUE(window->gestureRecognizers().empty());
    });
}

}  // namespace

}  // namespace kelvane
