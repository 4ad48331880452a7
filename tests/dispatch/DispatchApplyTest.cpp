#include "platform/dispatch/DispatchApply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/RefusingQueue.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// The standard library may report 0 when the core count is unknown; the floor of 1 keeps the
// limits built on it reachable, since the calling thread alone already counts as one.
unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// A queue whose items run only when the test says so.
class HoldingQueue : public DispatchQueue {
  public:
    // Returns without running anything, so during the loop a worker item stays in `held` and only
    // the caller makes progress.
    void async(dispatch_block_t work) override { held.push_back(std::move(work)); }
    const std::string& label() const override { return label_; }

    std::vector<dispatch_block_t> held;

  private:
    std::string label_ = "test.holding";
};

// Which threads ran the iterations, and how many ran at once at most.
struct Runs {
    std::mutex mutex;
    // Sized once in the constructor and never grown, so an index must be below the iteration count
    // given there.
    std::vector<int> timesRun;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};

    explicit Runs(std::size_t iterations) : timesRun(iterations) {}

    void run(std::size_t index, std::chrono::microseconds busy) {
        const int now = ++running;
        // Raises the maximum without a lock. A failed exchange reloads `seen`: with now 3 and seen
        // 2, a rival that has just stored 4 makes seen 4, and the loop ends without overwriting
        // the higher value.
        for (int seen = mostAtOnce.load();
             now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(busy);
        {
            // Taken only after the sleep, so busy iterations can overlap and just the bookkeeping
            // is done one at a time.
            std::lock_guard lock(mutex);
            ++timesRun[index];
            threads.insert(std::this_thread::get_id());
        }
        --running;
    }
};

}  // namespace

TEST(DispatchApplyTest, EveryIndexRunsOnceOnTheCallerAndUpToOneWorkerPerCore) {
    constexpr std::size_t kIterations = 200;
    Runs runs(kIterations);
    dispatch_apply(kIterations, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0),
                   [&runs](std::size_t index) { runs.run(index, 200us); });
    EXPECT_EQ(runs.running.load(), 0) << "returned before every iteration had run";
    // Counts the entries equal to 1, so an index that was skipped and one that ran twice both
    // bring the result below 200.
    EXPECT_EQ(std::count(runs.timesRun.begin(), runs.timesRun.end(), 1),
              static_cast<long>(kIterations));
    EXPECT_TRUE(runs.threads.contains(std::this_thread::get_id()));
    EXPECT_LE(runs.mostAtOnce.load(), static_cast<int>(cores()));
    EXPECT_LE(runs.threads.size(), cores());
}

TEST(DispatchApplyTest, AsManyIterationsAsThereAreCoresRunAtOnce) {
    // Each iteration waits, bounded, until all have begun: only threads side by side get there.
    const std::size_t together = std::min(4u, cores());
    std::atomic<std::size_t> begun{0};
    std::atomic<std::size_t> sawAll{0};
    dispatch_apply(
        together, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&](std::size_t) {
            ++begun;
            // Without overlap the test fails instead of hanging. With four iterations run one
            // after another, the first three time out having seen 1, 2 and 3 begun, and only the
            // last sees 4, so sawAll ends at 1.
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (begun.load() < together && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(100us);
            }
            if (begun.load() == together) {
                ++sawAll;
            }
        });
    EXPECT_EQ(sawAll.load(), together);
}

struct NoWorkerCase {
    const char* name;
    // A plain function pointer, so each test makes its queue when it runs and shares none with
    // another case.
    std::shared_ptr<DispatchQueue> (*queue)();
};

class NoWorkerTest : public ::testing::TestWithParam<NoWorkerCase> {};

TEST_P(NoWorkerTest, EverythingRunsOnTheCallingThread) {
    std::shared_ptr<DispatchQueue> queue = GetParam().queue();
    constexpr std::size_t kIterations = 50;
    Runs runs(kIterations);
    dispatch_apply(kIterations, queue, [&runs](std::size_t index) { runs.run(index, 0us); });
    EXPECT_EQ(std::count(runs.timesRun.begin(), runs.timesRun.end(), 1),
              static_cast<long>(kIterations));
    EXPECT_EQ(runs.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    // Items that start only after the call has returned find nothing left to run.
    if (auto holding = std::dynamic_pointer_cast<HoldingQueue>(queue)) {
        // Shows that the loop did offer work to the queue. Running those items now must leave the
        // counts at one each, even though the call they belonged to is over.
        EXPECT_FALSE(holding->held.empty());
        for (dispatch_block_t& item : holding->held) {
            item();
        }
    }
    EXPECT_EQ(std::count(runs.timesRun.begin(), runs.timesRun.end(), 1),
              static_cast<long>(kIterations));
}

INSTANTIATE_TEST_SUITE_P(
    Queues, NoWorkerTest,
    ::testing::Values(
        NoWorkerCase{"NoQueue", [] { return std::shared_ptr<DispatchQueue>(); }},
        NoWorkerCase{
            "QueueThatCannotStartAThread",
            [] { return std::shared_ptr<DispatchQueue>(std::make_shared<RefusingQueue>()); }},
        NoWorkerCase{
            "QueueThatRunsNothingYet",
            [] { return std::shared_ptr<DispatchQueue>(std::make_shared<HoldingQueue>()); }}),
    CaseName());

TEST(DispatchApplyTest, AnIterationThatThrowsEndsAloneAndNothingLeavesTheCall) {
    constexpr std::size_t kIterations = 64;
    std::atomic<int> ran{0};
    EXPECT_NO_THROW(dispatch_apply(kIterations,
                                   dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                                   [&ran](std::size_t index) {
                                       // Throws for 3, 11, 19 and so on up to 59, which is 8 of
                                       // the 64 indices; the other 56 must still be counted.
                                       if (index % 8 == 3) {
                                           throw std::runtime_error("iteration failed");
                                       }
                                       ++ran;
                                   }));
    EXPECT_EQ(ran.load(), static_cast<int>(kIterations - kIterations / 8));
}

TEST(DispatchApplyTest, NoIterationsReturnAtOnce) {
    bool ran = false;
    dispatch_apply(0, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [&ran](std::size_t) { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace kelvane
