#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/objc/MessageSend.h"
#include "tests/objc/RuntimeTestClasses.h"

namespace kelvane {

namespace {

constexpr int kThreads = 4;

TEST_F(ClassChainTest, SendsDuringReplacementSeeTheOldOrTheNewImplementation) {
    SEL name = sel_registerName("value");
    ASSERT_TRUE(class_addMethod(root, name, toIMP(answer<1>), "i@:"));
    Method method = ownMethod(root, name);
    NSObject object(leaf);
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    std::atomic<int> sends{0};

    std::vector<std::thread> senders;
    for (int i = 0; i < kThreads; ++i) {
        senders.emplace_back([&] {
            while (!done.load()) {
                int result = objc_msgSend<int>(&object, name);
                if (result != 1 && result != 2) {
                    unexpected.fetch_add(1);
                }
                sends.fetch_add(1);
            }
        });
    }
    // Replace the method back and forth while growing the method table of a class that every
    // lookup passes through, until the senders have sent a while meanwhile: on a busy machine
    // they may start late.
    const int sentBefore = sends.load();
    // Bounds the wait, so stalled senders lead to a failed count check below and not to an endless
    // loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 2000 || (sends.load() - sentBefore < 1000 &&
                                 std::chrono::steady_clock::now() < deadline);
         ++i) {
        // Even rounds install the function answering 2 and odd rounds the one answering 1, so a
        // sender may see only those two values.
        method_setImplementation(method, i % 2 == 0 ? toIMP(answer<2>) : toIMP(answer<1>));
        // The round number makes each name new, since adding a method that already exists would
        // return false.
        std::string added = uniqueName("added" + std::to_string(i));
        EXPECT_TRUE(
            class_addMethod(middle, sel_registerName(added.c_str()), toIMP(answer<3>), "i@:"));
    }
    // Fixes the final state, because the loop may stop after an even or an odd round.
    method_setImplementation(method, toIMP(answer<1>));
    done.store(true);
    for (std::thread& sender : senders) {
        sender.join();
    }

    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GE(sends.load() - sentBefore, 1000);
    EXPECT_EQ(objc_msgSend<int>(&object, name), 1);
}

TEST(SelectorConcurrencyTest, ThreadsRegisteringOneNameGetOneSelector) {
    constexpr int kNames = 200;
    std::vector<std::vector<SEL>> seen(kThreads);
    std::vector<std::thread> threads;
    std::string prefix = uniqueName("name");
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < kNames; ++n) {
                // Each thread appends only to its own inner vector, and the outer one was sized
                // beforehand, so no lock is needed.
                seen[t].push_back(sel_registerName((prefix + std::to_string(n)).c_str()));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int t = 1; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
    }
    EXPECT_STREQ(sel_getName(seen[0][5]), (prefix + "5").c_str());
}

}  // namespace

}  // namespace kelvane
