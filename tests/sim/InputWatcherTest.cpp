#include "sim/InputWatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace kelvane {

using namespace std::chrono_literals;

namespace {

// Waits, bounded, until `test` holds.
template <typename Test>
bool eventually(Test test) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!test() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    return test();
}

class Pipe {
  public:
    Pipe() { EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0); }
    ~Pipe() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int readEnd() const { return ends_[0]; }
    void write() const { ASSERT_EQ(::write(ends_[1], "k", 1), 1); }

  private:
    int ends_[2] = {-1, -1};
};

}  // namespace

TEST(InputWatcherTest, SeesInputOnceUntilResumedAndSeesItAgainAfter) {
    Pipe keys;
    InputWatcher watcher({keys.readEnd()});
    EXPECT_FALSE(watcher.ready());
    keys.write();
    EXPECT_TRUE(eventually([&] { return watcher.ready(); }));
    char key;
    ASSERT_EQ(::read(keys.readEnd(), &key, 1), 1);
    watcher.resume();
    EXPECT_FALSE(watcher.ready());
    keys.write();
    EXPECT_TRUE(eventually([&] { return watcher.ready(); }));
    EXPECT_FALSE(watcher.hungUp());
}

// With every descriptor in use, the watcher gets no stop pipe; it must still stop when it ends,
// not wait for input that never comes. Should it hang, a key wakes it so the test can end.
TEST(InputWatcherTest, StopsWithoutInputWhenNoDescriptorWasLeftForItsStopPipe) {
    Pipe keys;
    // The sanitizers' runtime checks a type the first time it meets one, with descriptors of its
    // own; a first watcher, made while there are some, has its thread's type checked already.
    { InputWatcher first({keys.readEnd()}); }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    const rlimit none{static_cast<rlim_t>(lowestFree), saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    auto watcher = std::make_unique<InputWatcher>(std::vector<int>{keys.readEnd()});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    std::atomic<bool> stopped{false};
    std::thread stopping([&] {
        watcher.reset();
        stopped = true;
    });
    EXPECT_TRUE(eventually([&] { return stopped.load(); })) << "the watcher waits for input";
    if (!stopped) {
        keys.write();
    }
    stopping.join();
}

}  // namespace kelvane
