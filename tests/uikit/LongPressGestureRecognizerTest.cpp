// The long-press recogniser driven by scripted touches on a window and the main run loop.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/objc/Runtime.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/TouchScript.h"

namespace kelvane {

using namespace std::chrono_literals;
using touches::cancel;
using touches::down;
using touches::fingers;
using touches::hold;
using touches::move;
using touches::up;

namespace {

// A target whose action records the recogniser's state at each send.
class PressTarget : public NSObject {
  public:
    // Hands the registered class to the base object, which lets the action be found by its
    // selector at run time.
    PressTarget() : NSObject(runtimeClass()) {}

    static SEL action() { return sel_registerName("pressed:"); }

    std::vector<UIGestureRecognizerState> states;

  private:
    // The state is read during the send because it can move on straight afterwards. A lift of all
    // fingers, for instance, sends Ended, yet the recogniser reads Possible once the script is
    // over.
    static void pressed(id self, SEL /*selector*/, id sender) {
        static_cast<PressTarget*>(self)->states.push_back(
            dynamic_cast<UIGestureRecognizer*>(sender)->state());
    }

    // Builds the class on first use and keeps it in a static, since a class name can be registered
    // only once per process. The method is added before the class is registered. Its type string
    // stands for a void return, then the object, the selector and one object argument, as in
    // pressed().
    static Class runtimeClass() {
        static Class cls = [] {
            Class made = objc_allocateClassPair(nullptr, "LongPressGestureRecognizerTest.Target");
            EXPECT_TRUE(class_addMethod(made, action(), reinterpret_cast<IMP>(&pressed), "v@:@"));
            objc_registerClassPair(made);
            return made;
        }();
        return cls;
    }
};

// A four-finger press of half a second, the platform's default duration, on a window.
class LongPressTest : public ::testing::Test {
  protected:
    LongPressTest() {
        recognizer->setNumberOfTouchesRequired(4);
        window->addGestureRecognizer(recognizer);
    }

    std::shared_ptr<UIWindow> window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    std::shared_ptr<PressTarget> target = std::make_shared<PressTarget>();
    // Uses the target, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<UILongPressGestureRecognizer> recognizer =
        UILongPressGestureRecognizer::make(target, PressTarget::action());
};

TEST_F(LongPressTest, StartsWithThePlatformDefaults) {
    // A new recogniser is needed here, because the fixture's own has already been set to four
    // fingers and attached to the window.
    auto fresh = UILongPressGestureRecognizer::make(target, PressTarget::action());
    EXPECT_EQ(fresh->numberOfTouchesRequired(), 1u);
    EXPECT_EQ(fresh->minimumPressDuration(), 0.5);
    EXPECT_EQ(fresh->allowableMovement(), 10);
    EXPECT_EQ(fresh->state(), UIGestureRecognizerStatePossible);
    EXPECT_EQ(fresh->view(), nullptr);
}

TEST_F(LongPressTest, BeginsOnceTheFingersHaveBeenHeldForTheDuration) {
    // At 200 ms the press is still short of the half second, so no action may have been sent.
    touches::play(*window, {down(fingers(4)), hold(200ms)});
    EXPECT_TRUE(target->states.empty()) << "began before its time";
    // The remaining 300 ms or so pass in the main run loop, which has to run for the hold to
    // complete. Five seconds is only an upper limit for a slow machine.
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return !target->states.empty(); }, 5s));
    EXPECT_EQ(target->states, std::vector{UIGestureRecognizerStateBegan});
    EXPECT_EQ(recognizer->state(), UIGestureRecognizerStateBegan);
    EXPECT_EQ(recognizer->view(), window);
}

struct PressCase {
    std::string name;
    std::vector<touches::Step> script;
    std::vector<UIGestureRecognizerState> actions;  // the state at each action sent
    // The state left after the script, which can differ from the last action. It is Possible when
    // all fingers have been lifted, but stays Ended when one of four lifts and three remain down.
    UIGestureRecognizerState finalState;
};

class LongPressScriptTest : public LongPressTest,
                            public ::testing::WithParamInterface<PressCase> {};

// The hold is timed from the moment the required number of fingers is down. Three fingers for 400
// ms and a fourth for 300 ms make 700 ms in all, yet only 300 ms count, so nothing begins. With
// 700 ms after the fourth finger the press begins. Holding on for 1500 ms still sends Began just
// once.
TEST_P(LongPressScriptTest, SendsTheActionsOfThePress) {
    touches::play(*window, GetParam().script);
    EXPECT_EQ(target->states, GetParam().actions);
    EXPECT_EQ(recognizer->state(), GetParam().finalState);
}

constexpr auto kBegan = UIGestureRecognizerStateBegan;
constexpr auto kChanged = UIGestureRecognizerStateChanged;
constexpr auto kEnded = UIGestureRecognizerStateEnded;
constexpr auto kCancelled = UIGestureRecognizerStateCancelled;
constexpr auto kPossible = UIGestureRecognizerStatePossible;
constexpr auto kFailed = UIGestureRecognizerStateFailed;
const std::vector<UIGestureRecognizerState> kNothing{};

// Before the press begins, an early lift, a cancelled touch, a fifth finger or too much movement
// makes it fail without an action. The movement limit is inclusive: 10 still begins, 10.5 fails.
// Once it has begun, the limit no longer applies, so a move of 50 is sent as Changed, and a cancel
// is sent as Cancelled. A failed press stays Failed while fingers remain down; lifting them all
// makes it Possible again, and a new press can then begin.
INSTANTIATE_TEST_SUITE_P(
    Presses, LongPressScriptTest,
    ::testing::Values(
        PressCase{"HeldThenLifted",
                  {down(fingers(4)), hold(700ms), up(fingers(4))},
                  {kBegan, kEnded},
                  kPossible},
        PressCase{"HeldLongBeginsOnce", {down(fingers(4)), hold(1500ms)}, {kBegan}, kBegan},
        PressCase{"FewerFingersNeverBegin", {down(fingers(3)), hold(700ms)}, kNothing, kPossible},
        PressCase{"LiftedBeforeTheDurationFails",
                  {down(fingers(4)), hold(200ms), up({3}), hold(700ms)},
                  kNothing,
                  kFailed},
        PressCase{"AllLiftedEarlyIsPossibleAgain",
                  {down(fingers(4)), hold(200ms), up(fingers(4)), hold(500ms)},
                  kNothing,
                  kPossible},
        PressCase{"MovingTheAllowableDistanceStillBegins",
                  {down(fingers(4)), move({2}, 10), hold(700ms)},
                  {kBegan},
                  kBegan},
        PressCase{"MovingFurtherFails",
                  {down(fingers(4)), move({2}, 10.5), hold(700ms)},
                  kNothing,
                  kFailed},
        PressCase{
            "AFifthFingerFails", {down(fingers(4)), down({4}), hold(700ms)}, kNothing, kFailed},
        PressCase{"TheHoldCountsFromTheLastFinger",
                  {down(fingers(3)), hold(400ms), down({3}), hold(300ms)},
                  kNothing,
                  kPossible},
        PressCase{"TheLastFingerStartsTheHold",
                  {down(fingers(3)), hold(400ms), down({3}), hold(700ms)},
                  {kBegan},
                  kBegan},
        PressCase{"MovingAfterBeginningIsAChange",
                  {down(fingers(4)), hold(700ms), move({0}, 50), up({0})},
                  {kBegan, kChanged, kEnded},
                  kEnded},
        PressCase{"CancelledAfterBeginning",
                  {down(fingers(4)), hold(700ms), cancel(fingers(4))},
                  {kBegan, kCancelled},
                  kPossible},
        PressCase{"CancelledBeforeBeginningFails",
                  {down(fingers(4)), cancel({0}), hold(700ms)},
                  kNothing,
                  kFailed},
        PressCase{"ANewPressAfterAFailedOne",
                  {down(fingers(4)), move({1}, 20), up(fingers(4)), down(fingers(4)), hold(700ms)},
                  {kBegan},
                  kBegan},
        PressCase{"AnotherPressAfterTheLastFingerLifts",
                  {down(fingers(4)), hold(700ms), up(fingers(4)), down(fingers(4)), hold(700ms)},
                  {kBegan, kEnded, kBegan},
                  kBegan}),
    CaseName());

TEST_F(LongPressTest, ATouchOutsideThePressLeavesItAlone) {
    // A move or lift of a finger the recogniser never saw touch down.
    touches::play(*window, {down(fingers(4)), move({7}, 30), up({7}), hold(700ms)});
    // A move of 30 is over the limit of 10 and would have failed the press if finger 7 had been
    // counted.
    EXPECT_EQ(target->states, std::vector{UIGestureRecognizerStateBegan});
}

TEST_F(LongPressTest, ARemovedRecogniserSeesNoMoreTouches) {
    // No hold follows, so the press is still waiting for its half second when the recogniser is
    // removed.
    touches::play(*window, {down(fingers(4))});
    // Detaches the recogniser from the window on both sides but does not reset the press it is
    // already timing.
    window->removeGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), nullptr);
    EXPECT_TRUE(window->gestureRecognizers().empty());
    touches::play(*window, {up(fingers(4)), down(fingers(4)), hold(700ms)});
    // Its timer still runs out: the press it saw begins; the new fingers reach it no more.
    EXPECT_EQ(target->states, std::vector{UIGestureRecognizerStateBegan});
}

TEST_F(LongPressTest, AGoneTargetGetsNoActionAndNothingFails) {
    target.reset();
    touches::play(*window, {down(fingers(4)), hold(700ms), up(fingers(4))});
    // With the target gone there are no recorded actions to compare, so the check is on the
    // recogniser's own state, which is back to Possible once all fingers are up.
    EXPECT_EQ(recognizer->state(), UIGestureRecognizerStatePossible);
}

TEST_F(LongPressTest, AWindowDeliversEachEventToEveryRecogniserInTurn) {
    auto other = std::make_shared<PressTarget>();
    auto twoFingers = UILongPressGestureRecognizer::make(other, PressTarget::action());
    twoFingers->setNumberOfTouchesRequired(2);
    window->addGestureRecognizer(twoFingers);
    // Adding the same recogniser again has no effect: the count below is 2, the four-finger one
    // and this one. A double entry would deliver each touch to it twice.
    window->addGestureRecognizer(twoFingers);
    ASSERT_EQ(window->gestureRecognizers().size(), 2u);

    // The first two fingers satisfy the two-finger recogniser, which begins during the first hold.
    // Fingers 2 and 3 then bring the count to four, and the other recogniser begins during the
    // second hold. The added fingers cause no further action in the one that has already begun.
    touches::play(*window, {down(fingers(2)), hold(700ms), down({2, 3}), hold(700ms)});
    EXPECT_EQ(other->states, std::vector{UIGestureRecognizerStateBegan});
    EXPECT_EQ(target->states, std::vector{UIGestureRecognizerStateBegan});
}

}  // namespace

}  // namespace kelvane
