// The settings gesture on hooked windows, driven by scripted touches and the main run loop: which
// presses open the settings screen, each case in a process of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "hook/WindowHook.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/hook/HookedWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/TouchScript.h"
#include "ui/Zemry.h"

namespace kelvane {

using namespace std::chrono_literals;
using touches::down;
using touches::fingers;
using touches::hold;
using touches::move;
using touches::up;

namespace {

// The settings screen the controller presents: a navigation controller whose one controller is
// a Zemry; nullptr when it presents something else or nothing.
std::shared_ptr<Zemry> settingsScreenOf(const UIViewController& controller) {
    // The cast also gives nullptr when nothing is presented, so one check covers both cases. The
    // size check must come before front(), which is undefined on an empty vector.
    auto navigation =
        std::dynamic_pointer_cast<UINavigationController>(controller.presentedViewController());
    if (navigation == nullptr || navigation->viewControllers().size() != 1) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Zemry>(navigation->viewControllers().front());
}

// A hooked key window, installed in this process.
std::shared_ptr<UIWindow> hookedKeyWindow() {
    // The tests here keep this order: classes registered, hook installed, and only then a window
    // made key.
    registerUIKitClasses();
    installWindowHook();
    auto window = makeWindow();
    window->makeKeyWindow();
    return window;
}

// The steps are played in order on one window; opens says whether a settings screen must be
// presented afterwards.
struct GestureCase {
    std::string name;
    std::vector<touches::Step> script;
    bool opens;
};

class SettingsGestureTest : public ::testing::TestWithParam<GestureCase> {};

TEST_P(SettingsGestureTest, OpensTheSettingsScreenOnlyForFourFingersHeldOneSecond) {
    // Registered classes and the installed hook last as long as the process, so sharing one would
    // let a case start with the state of an earlier one. The lambda needs no capture because
    // GetParam() is static.
    expectInFreshProcess([] {
        auto window = hookedKeyWindow();
        ::testing::internal::CaptureStderr();
        // Capturing starts after the window is set up, so the complaints searched below come from
        // the touches alone.
        touches::play(*window, GetParam().script);
        const std::string complaints = ::testing::internal::GetCapturedStderr();

        std::shared_ptr<Zemry> screen = settingsScreenOf(*window->rootViewController());
        EXPECT_EQ(screen != nullptr, GetParam().opens);
        if (screen != nullptr) {
            EXPECT_EQ(screen->title(), "Kelvane");
        }
        // A second presentation would have been refused with a complaint.
        EXPECT_EQ(complaints.find("Attempt to present"), std::string::npos) << complaints;
    });
}

// Holds of 1300 ms leave a margin over the one second needed. The second must be unbroken: 600 ms
// and 900 ms add up to 1500, but the fingers are lifted in between, so nothing opens. A finger
// that moves 8 before the press is recognised stays within the allowance, while 15 ends the
// attempt. Once the screen is open, moves of 40 and 80 no longer matter.
INSTANTIATE_TEST_SUITE_P(
    Presses, SettingsGestureTest,
    ::testing::Values(
        GestureCase{"HeldOneSecond", {down(fingers(4)), hold(1300ms)}, true},
        GestureCase{
            "HeldThreeSecondsThenLifted", {down(fingers(4)), hold(3000ms), up(fingers(4))}, true},
        GestureCase{"MovedAndLiftedAfterOpening",
                    {down(fingers(4)), hold(1300ms), move({0}, 40), move({0}, 80), up(fingers(4))},
                    true},
        GestureCase{
            "MovedWithinTheAllowance", {down(fingers(4)), move({1}, 8), hold(1300ms)}, true},
        GestureCase{"ThreeFingers", {down(fingers(3)), hold(1500ms)}, false},
        GestureCase{"ReleasedBeforeOneSecond",
                    {down(fingers(4)), hold(600ms), up(fingers(4)), hold(900ms)},
                    false},
        GestureCase{"MovedBeyondTheAllowance",
                    {down(fingers(4)), hold(300ms), move({1}, 15), hold(1200ms)},
                    false}),
    CaseName());

// The hook does not check whether the screen is already up: the second press asks for another
// presentation, and the root controller turns it down with a message.
TEST(SettingsGestureRepeatTest, APressWhileTheScreenIsShownAsksTheRootControllerAgain) {
    expectInFreshProcess([] {
        auto window = hookedKeyWindow();
        // The script ends with all fingers lifted, so the next one begins a new press instead of
        // continuing this one.
        touches::play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        std::shared_ptr<Zemry> first = settingsScreenOf(*window->rootViewController());
        ASSERT_NE(first, nullptr);

        ::testing::internal::CaptureStderr();
        touches::play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(complaints.find("already presenting"), std::string::npos) << complaints;
        // Compares pointers: the very same screen is still shown, not an equal one in its place.
        EXPECT_EQ(settingsScreenOf(*window->rootViewController()), first);
    });
}

TEST(SettingsGestureRepeatTest, EachPressOpensANewSettingsScreen) {
    expectInFreshProcess([] {
        auto window = hookedKeyWindow();
        touches::play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        std::shared_ptr<Zemry> first = settingsScreenOf(*window->rootViewController());
        ASSERT_NE(first, nullptr);
        // Without this the root controller would still be presenting, and the next press would be
        // turned down as in the test above.
        window->rootViewController()->dismissViewControllerAnimated(false, nullptr);

        touches::play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        std::shared_ptr<Zemry> second = settingsScreenOf(*window->rootViewController());
        ASSERT_NE(second, nullptr);
        // first still holds the old screen, so its memory cannot be reused and differing pointers
        // do mean a new object.
        EXPECT_NE(second, first);
    });
}

TEST(SettingsGestureWindowsTest, EachWindowOpensTheScreenFromItsOwnRootController) {
    expectInFreshProcess([] {
        auto first = hookedKeyWindow();
        // The hook was installed by hookedKeyWindow() and serves the whole process, so this window
        // only has to be made key.
        auto second = makeWindow();
        second->makeKeyWindow();
        touches::play(*second, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        EXPECT_NE(settingsScreenOf(*second->rootViewController()), nullptr);
        // Shows that the press acts on the touched window's root controller and leaves the other
        // window's alone.
        EXPECT_EQ(first->rootViewController()->presentedViewController(), nullptr);
    });
}

TEST(SettingsGestureWindowsTest, AWindowWithoutARootControllerIgnoresThePress) {
    expectInFreshProcess([] {
        registerUIKitClasses();
        installWindowHook();
        // Built directly because makeWindow() would give it a root controller.
        auto window = UIWindow::make(CGRectMake(0, 0, 390, 844));
        window->makeKeyWindow();
        // Makes sure the recogniser is there; without it the press would do nothing for the wrong
        // reason and the test would still pass.
        ASSERT_EQ(fourFingerPresses(*window).size(), 1u);
        ::testing::internal::CaptureStderr();
        touches::play(*window, {down(fingers(4)), hold(1300ms), up(fingers(4))});
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(window->rootViewController(), nullptr);
        // The screen must not be put straight into the window for want of a controller to present
        // it.
        EXPECT_TRUE(window->subviews().empty());
    });
}

}  // namespace

}  // namespace kelvane
