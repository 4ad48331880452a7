/*
 * Runs a thread that sleeps in poll and wakes the main run loop when a descriptor has input. The
 * two threads take turns: ready_ is set on input, and the watching thread then blocks on resumed_
 * until resume() clears it. The destructor ends both kinds of sleep, through the stop pipe for
 * poll and through stopping_ for the condition variable.
 */
#include "sim/InputWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dispatch/MainRunLoop.h"

namespace kelvane {

namespace {

constexpr int kStopCheckMilliseconds = 100;

}  // namespace

InputWatcher::InputWatcher(std::vector<int> descriptors) : descriptors_(std::move(descriptors)) {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
    }
    thread_ = std::thread([this] { watch(); });
}

InputWatcher::~InputWatcher() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    resumed_.notify_all();
    if (stopPipe_[1] >= 0) {
        const char stop = 's';
        (void)!::write(stopPipe_[1], &stop, 1);
    }
    // The pipe ends are closed only after the thread has ended, since poll may still be using
    // them.
    thread_.join();
    for (int end : stopPipe_) {
        if (end >= 0) {
            ::close(end);
        }
    }
}

bool InputWatcher::ready() const {
    MutexLock lock(mutex_);
    return ready_;
}

bool InputWatcher::hungUp() const {
    MutexLock lock(mutex_);
    return hungUp_;
}

void InputWatcher::resume() {
    {
        MutexLock lock(mutex_);
        ready_ = false;
    }
    resumed_.notify_all();
}

void InputWatcher::watch() {
    std::vector<pollfd> watched;
    for (int descriptor : descriptors_) {
        watched.push_back({descriptor, POLLIN, 0});
    }
    watched.push_back({stopPipe_[0], POLLIN, 0});
    // Without a stop pipe (no descriptor was left for one) only a look now and then sees that
    // the watcher is stopping.
    const int timeout = stopPipe_[0] >= 0 ? -1 : kStopCheckMilliseconds;
    for (;;) {
        for (pollfd& entry : watched) {
            entry.revents = 0;
        }
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            return;
        }
        MutexLock lock(mutex_);
        if (stopping_ || watched.back().revents != 0) {
            return;
        }
        bool seen = false;
        for (std::size_t i = 0; i + 1 < watched.size(); ++i) {
            seen = seen || watched[i].revents != 0;
        }
        if (!seen) {
            continue;
        }
        ready_ = true;
        // A terminal that has gone stays readable: it is reported once, and not watched again.
        if (watched.front().revents & (POLLHUP | POLLERR | POLLNVAL)) {
            hungUp_ = true;
            // poll skips an entry with a negative descriptor and reports no events for it.
            watched.front().fd = -1;
        }
        // The run loop is woken without the lock held, so a main thread that calls ready() or
        // resume() at once is not held up.
        lock.unlock();
        MainRunLoop::wakeUp();
        lock.lock();
        // poll reports unread input again at once, so without this wait the loop would spin until
        // the main thread had read it.
        lock.wait(resumed_, [this]() KELVANE_REQUIRES(mutex_) { return !ready_ || stopping_; });
        if (stopping_) {
            return;
        }
    }
}

}  // namespace kelvane
