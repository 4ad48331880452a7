/*
 * Checks that the thread running the tests counts as the main thread, and that main queue work and
 * timers are served while that thread turns the run loop. The loop tests queue work or add a
 * timer, drive the loop with runUntil, runFor or runOnce, then look at what the callbacks
 * recorded. Those callbacks capture locals by reference, so a test has to drive the loop until
 * they have run before it returns. The last two tests cover dispatch_assert_queue, which returns
 * on the main thread for the main queue and otherwise ends the process.
 */
#include "platform/dispatch/MainRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kelvane {

using namespace std::chrono_literals;

TEST(MainRunLoopTest, MainQueueWorkRunsOnTheMainThreadWhenTheLoopRuns) {
    ASSERT_TRUE(MainRunLoop::isMainThread());
    bool ran = false;
    bool onMain = false;
    std::thread submitter([&] {
        EXPECT_FALSE(MainRunLoop::isMainThread());
        dispatch_async(dispatch_get_main_queue(), [&] {
            onMain = MainRunLoop::isMainThread();
            ran = true;
        });
    });
    // The join puts the submission before the check below. The block itself runs inside runUntil
    // on this thread, which is why ran and onMain can be plain bools.
    submitter.join();
    EXPECT_FALSE(ran);  // nothing runs until the loop does
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return ran; }, 5s));
    EXPECT_TRUE(onMain);
}

TEST(MainRunLoopTest, MainQueueKeepsSubmissionOrder) {
    std::vector<int> order;
    for (int i = 0; i < 100; ++i) {
        dispatch_async(dispatch_get_main_queue(), [&order, i] { order.push_back(i); });
    }
    ASSERT_TRUE(MainRunLoop::runUntil([&] { return order.size() == 100; }, 5s));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(MainRunLoopTest, RunUntilGivesUpAtItsDeadline) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MainRunLoop::runUntil([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(MainRunLoopTest, TimersFireInDueOrderAndCancelledOnesNever) {
    std::vector<int> fired;
    // Added out of due order, 80 ms ahead of 20 ms, so firing in order of addition would give {2,
    // 1}.
    MainRunLoop::addTimer(80ms, [&] { fired.push_back(2); });
    MainRunLoop::addTimer(20ms, [&] { fired.push_back(1); });
    auto cancelled = MainRunLoop::addTimer(40ms, [&] { fired.push_back(99); });
    MainRunLoop::cancelTimer(cancelled);
    MainRunLoop::runFor(200ms);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

TEST(MainRunLoopTest, TimerDoesNotFireBeforeItsDelay) {
    bool fired = false;
    MainRunLoop::addTimer(150ms, [&] { fired = true; });
    // This run ends 100 ms short of the delay. The runUntil below then lets the timer fire while
    // fired is still in scope.
    MainRunLoop::runFor(50ms);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return fired; }, 5s));
}

TEST(MainRunLoopTest, DelayedWorkOnTheMainQueueRunsThroughTheLoop) {
    std::atomic<bool> ran{false};
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 50'000'000), dispatch_get_main_queue(),
                   [&] { ran = MainRunLoop::isMainThread(); });
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return ran.load(); }, 5s));
}

TEST(MainRunLoopTest, WakeUpEndsAWaitEarly) {
    std::thread waker([] {
        std::this_thread::sleep_for(50ms);
        MainRunLoop::wakeUp();
    });
    auto start = std::chrono::steady_clock::now();
    MainRunLoop::runOnce(10s);
    // The bound lies between the 50 ms wake-up and the 10 s timeout, so a wait that ran its full
    // length fails while a slow machine still passes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
    waker.join();
}

TEST(DispatchAssertQueueTest, PassesOnTheMainThreadForTheMainQueue) {
    dispatch_assert_queue(dispatch_get_main_queue());
}

TEST(DispatchAssertQueueTest, StopsTheProcessOffTheMainThreadOrForAnotherQueue) {
    // The threadsafe style runs the test binary anew for the death statement, so it does not
    // depend on threads that a plain fork would leave behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { dispatch_assert_queue(dispatch_get_main_queue()); }).join(),
                 "expected to execute on queue \\[main-queue\\]");
    EXPECT_DEATH(dispatch_assert_queue(dispatch_queue_create("elsewhere", nullptr)),
                 "only the main queue can be asserted, not \\[elsewhere\\]");
}

}  // namespace kelvane
