#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// Waits, bounded, until the counter reaches `expected`.
bool waitFor(const std::atomic<int>& counter, int expected) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Values beyond `expected` count as reached too. The clock is looked at only while the counter
    // is short, so a counter that got there is accepted however late it is noticed.
    while (counter.load() < expected) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Measures from inside a work item, because on Linux niceness belongs to the single thread: the
// item passes its own thread id to getpriority and hands the answer back through the promise.
int nicenessOn(const dispatch_queue_t& queue) {
    std::promise<int> niceness;
    auto result = niceness.get_future();
    dispatch_async(queue, [&niceness] {
        errno = 0;
        niceness.set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    });
    EXPECT_EQ(result.wait_for(10s), std::future_status::ready);
    return result.get();
}

}  // namespace

TEST(DispatchTest, SerialQueueRunsOneItemAtATimeInSubmissionOrder) {
    dispatch_queue_t queue = dispatch_queue_create("test.serial", nullptr);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> done{0};
    constexpr int kItems = 2000;
    for (int i = 0; i < kItems; ++i) {
        // The loop variable is copied so that each item keeps its own number; everything else is
        // shared by reference and must outlive the items.
        dispatch_async(queue, [&, i] {
            int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
            // Raised last, after the number has been stored, so a count of 2000 means that all the
            // entries of `order` are in place.
            ++done;
        });
    }
    // Stops the test on a timeout, because the loop below indexes `order` up to 1999 and needs it
    // complete.
    ASSERT_TRUE(waitFor(done, kItems));
    EXPECT_EQ(mostAtOnce.load(), 1);
    std::lock_guard lock(mutex);
    for (int i = 0; i < kItems; ++i) {
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(DispatchTest, GlobalQueueRunsItemsConcurrently) {
    // Each item waits for the other: they only finish if both run at the same time.
    std::promise<void> first;
    std::promise<void> second;
    std::atomic<int> done{0};
    auto queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    // Each item announces itself before it waits. Run one after the other, the first would time
    // out and only the second would find its partner ready, leaving `done` at 1.
    dispatch_async(queue, [&] {
        first.set_value();
        if (second.get_future().wait_for(10s) == std::future_status::ready) {
            ++done;
        }
    });
    dispatch_async(queue, [&] {
        second.set_value();
        if (first.get_future().wait_for(10s) == std::future_status::ready) {
            ++done;
        }
    });
    EXPECT_TRUE(waitFor(done, 2));
}

TEST(DispatchTest, BackgroundWorkRunsAtALowerPriorityThanDefaultWork) {
    int background = nicenessOn(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0));
    int normal = nicenessOn(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
    int high = nicenessOn(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0));
    // A greater niceness means a lower priority, hence the direction of the comparison. High may
    // equal normal, since going below the current niceness normally takes a privilege that the
    // process may not have.
    EXPECT_GT(background, normal);
    EXPECT_LE(high, normal);
}

TEST(DispatchTest, UnknownPriorityGivesNoQueue) {
    EXPECT_EQ(dispatch_get_global_queue(7, 0), nullptr);
}

TEST(DispatchTest, DelayedWorkRunsOnItsQueueNoEarlierThanItsTime) {
    // Read before the due time is computed, so the measured span covers the whole delay of
    // 200,000,000 ns, which is 200 ms.
    auto start = std::chrono::steady_clock::now();
    std::promise<std::chrono::steady_clock::time_point> ranAt;
    auto result = ranAt.get_future();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 200'000'000),
                   dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                   [&ranAt] { ranAt.set_value(std::chrono::steady_clock::now()); });
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_GE(result.get() - start, 200ms);
}

TEST(DispatchTest, DelayedItemsRunInTheOrderOfTheirTimes) {
    dispatch_queue_t queue = dispatch_queue_create("test.delayed", nullptr);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> done{0};
    // Submitted neither in rising nor in falling order, so only sorting by due time gives 50, 100,
    // 150.
    for (int delayMs : {150, 50, 100}) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delayMs * 1'000'000LL), queue,
                       [&, delayMs] {
                           std::lock_guard lock(mutex);
                           order.push_back(delayMs);
                           ++done;
                       });
    }
    ASSERT_TRUE(waitFor(done, 3));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{50, 100, 150}));
}

TEST(DispatchTest, WorkHoldsWhatItCapturedUntilItHasRun) {
    auto captured = std::make_shared<int>(42);
    std::weak_ptr<int> watch = captured;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> seen{0};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [captured = std::move(captured), released, &seen] {
                       released.wait_for(10s);
                       seen = *captured;
                   });
    EXPECT_FALSE(watch.expired());
    release.set_value();
    ASSERT_TRUE(waitFor(seen, 42));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // `seen` becomes 42 while the item is still running, and its captures are destroyed only some
    // time later, so the end of the object needs a wait of its own.
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(DispatchTest, OnceGuardRunsOnceWhileOtherCallersWait) {
    dispatch_once_t token;
    std::atomic<int> runs{0};
    std::atomic<int> sawFinished{0};
    std::atomic<bool> finished{false};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            dispatch_once(&token, [&] {
                ++runs;
                // Keeps the first run going while the other callers arrive. One that came back
                // without waiting would find `finished` still false and leave sawFinished below 8.
                std::this_thread::sleep_for(50ms);
                finished = true;
            });
            if (finished) {
                ++sawFinished;
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(sawFinished.load(), 8);
}

}  // namespace kelvane
