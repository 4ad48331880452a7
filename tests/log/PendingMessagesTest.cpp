#include "log/PendingMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kelvane {

namespace {

using Messages = std::vector<std::string>;

Messages writeEach(PendingMessages& pending) {
    Messages written;
    pending.writeEach([&written](std::string_view message) { written.emplace_back(message); });
    return written;
}

TEST(PendingMessagesTest, HandsOverEveryMessageOnceInTheOrderAdded) {
    PendingMessages pending;
    EXPECT_EQ(writeEach(pending), Messages{});
    pending.append("first");
    pending.append("");
    pending.append(std::string("with\0a NUL", 10));
    EXPECT_EQ(writeEach(pending), (Messages{"first", "", std::string("with\0a NUL", 10)}));
    EXPECT_EQ(writeEach(pending), Messages{});
    pending.append("later");
    EXPECT_EQ(writeEach(pending), Messages{"later"});
}

TEST(PendingMessagesTest, AMessageAddedWhileOthersAreWrittenWaitsForTheNextTurn) {
    PendingMessages pending;
    pending.append("a");
    pending.append("b");
    Messages written;
    pending.writeEach([&](std::string_view message) {
        written.emplace_back(message);
        pending.append(std::string(message) + "'");
    });
    EXPECT_EQ(written, (Messages{"a", "b"}));
    EXPECT_EQ(writeEach(pending), (Messages{"a'", "b'"}));
}

TEST(PendingMessagesTest, AWriteThatFailsPartWayWritesNoMessageTwice) {
    PendingMessages pending;
    pending.append("a");
    pending.append("b");
    pending.append("c");
    Messages written;
    EXPECT_THROW(pending.writeEach([&](std::string_view message) {
        if (message == "b") {
            throw std::bad_alloc();
        }
        written.emplace_back(message);
    }),
                 std::bad_alloc);
    pending.append("d");
    EXPECT_EQ(writeEach(pending), Messages{"d"});
    EXPECT_EQ(written, Messages{"a"});
}

TEST(PendingMessagesTest, MessagesFromManyThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kMessages = 2000;
    PendingMessages pending;
    std::atomic<int> finished{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pending, &finished, t] {
            for (int i = 0; i < kMessages; ++i) {
                pending.append(std::to_string(t) + ":" + std::to_string(i));
            }
            ++finished;
        });
    }
    // Written while the threads add, as the log queue does, and once more after the last.
    Messages written;
    auto writeAll = [&] {
        pending.writeEach([&written](std::string_view message) { written.emplace_back(message); });
    };
    while (finished.load() < kThreads) {
        writeAll();
    }
    writeAll();
    std::vector<int> next(kThreads, 0);
    for (const std::string& message : written) {
        const int t = std::stoi(message);
        EXPECT_EQ(message, std::to_string(t) + ":" + std::to_string(next[t])) << "out of order";
        ++next[t];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kMessages));
}

}  // namespace

}  // namespace kelvane
