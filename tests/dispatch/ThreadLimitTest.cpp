// Dispatch when no thread can start, under a real limit: each scenario runs in a fresh process
// whose user (one the system does not know, when the tests run as root) may start no more
// threads. Nothing is thrown; work waits for a worker that is there, or is dropped when none is,
// and runs again once threads can start.

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/HostProcess.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/ThreadLimit.h"
#include "tests/support/UnlistedUser.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// Tries the real thing, since a limit that was set may still not bind this process. The empty
// thread is joined, so a successful probe leaves nothing running.
bool threadCanStart() {
    pthread_t thread;
    if (::pthread_create(
            &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0) {
        return false;
    }
    ::pthread_join(thread, nullptr);
    return true;
}

// From here on this process can start no thread.
void forbidNewThreads() {
    if (::geteuid() == 0) {
        // The limit does not bind root.
        const std::optional<uid_t> user = unlistedUserId();
        ASSERT_TRUE(user.has_value());
        // The scenario's sandbox must still go at its end.
        handTreeTo(HostProcess::current().homeFolder.value(), *user);
        // The tree is handed over before this step because giving files to another user needs
        // root, which the process no longer has afterwards.
        ASSERT_TRUE(becomeUser(*user));
    }
    ASSERT_TRUE(allowNoNewThreads());
    ASSERT_FALSE(threadCanStart()) << "the limit on threads does not bind here";
}

// Polls every millisecond and gives up after 10 s, so lost work shows as a failed check and not as
// a hang.
bool waitUntil(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ThreadLimitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all. Without root no other user is
        // needed, so the search for a free id matters to root only.
        if (::geteuid() == 0 && !unlistedUserId()) {
            GTEST_SKIP() << "no user id without an entry is free";
        }
    }
};

}  // namespace

TEST_F(ThreadLimitTest, WorkForAGlobalQueueWithoutAWorkerIsDroppedAndLaterWorkRuns) {
    expectInFreshProcess([] {
        // A failed ASSERT inside forbidNewThreads returns from that helper alone. The wrapper ends
        // the scenario too, which would otherwise go on with threads still allowed.
        ASSERT_NO_FATAL_FAILURE(forbidNewThreads());
        const dispatch_queue_t queue =
            dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
        auto captured = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = captured;
        // The block takes over the only strong reference, so watch expires exactly when the block
        // is destroyed. It is checked without any waiting, which means the drop has to be complete
        // when dispatch_async returns.
        dispatch_async(queue, [captured = std::move(captured)] { ADD_FAILURE() << "ran"; });
        EXPECT_TRUE(watch.expired()) << "the dropped work still holds what it captured";

        ASSERT_TRUE(allowThreadsAgain());
        std::atomic<bool> ran{false};
        dispatch_async(queue, [&ran] { ran = true; });
        EXPECT_TRUE(waitUntil(ran));
    });
}

TEST_F(ThreadLimitTest, WorkWaitsForTheBusyWorkerThatIsThere) {
    expectInFreshProcess([] {
        const dispatch_queue_t queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0);
        std::promise<void> busy;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Gets a worker started and occupied before the limit is set: once busy is ready, one
        // thread exists and sits in the wait. The 10 s cap lets that worker come back even if the
        // scenario ends early and release is never set.
        dispatch_async(queue, [&busy, released] {
            busy.set_value();
            (void)released.wait_for(10s);
        });
        ASSERT_EQ(busy.get_future().wait_for(10s), std::future_status::ready);

        ASSERT_NO_FATAL_FAILURE(forbidNewThreads());
        std::atomic<bool> ran{false};
        dispatch_async(queue, [&ran] { ran = true; });
        // Gives a second worker, if there were one, time to pick the item up. Without this pause
        // the flag could be false merely because nobody had got to it yet.
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(ran.load()) << "no other worker is there to run it";
        release.set_value();
        EXPECT_TRUE(waitUntil(ran));
    });
}

TEST_F(ThreadLimitTest, ASerialQueueDropsWhatNoThreadCanRunAndRunsLaterItemsInOrder) {
    expectInFreshProcess([] {
        const dispatch_queue_t queue = dispatch_queue_create("test.limited", nullptr);
        ASSERT_NO_FATAL_FAILURE(forbidNewThreads());
        auto captured = std::make_shared<int>(1);
        const std::weak_ptr<int> watch = captured;
        for (int i = 0; i < 3; ++i) {
            // Each block holds a copy of its own, so after the reset below watch expires only if
            // all three blocks are gone. One item left in the queue would keep the count at 1.
            dispatch_async(queue, [captured] { ADD_FAILURE() << "ran"; });
        }
        captured.reset();
        EXPECT_TRUE(watch.expired()) << "the dropped items still hold what they captured";

        ASSERT_TRUE(allowThreadsAgain());
        std::mutex mutex;
        std::vector<int> order;
        std::atomic<bool> done{false};
        for (int i = 0; i < 100; ++i) {
            dispatch_async(queue, [&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
                // True for the last item only; the 99 before it store false. It is set with the
                // lock still held, so the test's own lock below waits until that block has let go
                // of order.
                done = i == 99;
            });
        }
        ASSERT_TRUE(waitUntil(done));
        std::lock_guard lock(mutex);
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(order.at(static_cast<std::size_t>(i)), i);
        }
    });
}

TEST_F(ThreadLimitTest, DelayedWorkWaitsForATimerThreadThatALaterItemStarts) {
    expectInFreshProcess([] {
        ASSERT_NO_FATAL_FAILURE(forbidNewThreads());
        const dispatch_queue_t queue = dispatch_queue_create("test.delayed", nullptr);
        std::atomic<bool> first{false};
        std::atomic<bool> second{false};
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1'000'000), queue,
                       [&first] { first = true; });
        // The delay is 1'000'000 ns, that is 1 ms, so the first item is long overdue when the
        // second is added.
        std::this_thread::sleep_for(20ms);

        ASSERT_TRUE(allowThreadsAgain());
        // The second item copies what first holds at that moment. If it ran ahead of the first
        // item, second would stay false and the wait would time out, so one flag proves both that
        // the items ran and in which order.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1'000'000), queue,
                       [&first, &second] { second = first.load(); });
        EXPECT_TRUE(waitUntil(second)) << "the first item, due first, did not run first";
    });
}

}  // namespace kelvane
