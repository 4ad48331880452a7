#pragma once

// Clang's thread-safety annotations, and a mutex and locks that the analysis knows. A clang build
// with -Wthread-safety checks that state marked KELVANE_GUARDED_BY is only touched with its mutex
// held; under other compilers the annotations expand to nothing.

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace kelvane::inline platform {

#if defined(__clang__)
#define KELVANE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KELVANE_THREAD_ANNOTATION(x)
#endif

#define KELVANE_CAPABILITY(name) KELVANE_THREAD_ANNOTATION(capability(name))
#define KELVANE_SCOPED_CAPABILITY KELVANE_THREAD_ANNOTATION(scoped_lockable)
#define KELVANE_GUARDED_BY(mutex) KELVANE_THREAD_ANNOTATION(guarded_by(mutex))
// On a function (or a lambda, after its parameters) that is only called with the mutex held,
// such as the condition of a wait.
#define KELVANE_REQUIRES(...) KELVANE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function that takes the mutex itself, so it must not be called with it held.
#define KELVANE_EXCLUDES(...) KELVANE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define KELVANE_ACQUIRE(...) KELVANE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KELVANE_ACQUIRE_SHARED(...) \
    KELVANE_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define KELVANE_RELEASE(...) KELVANE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define KELVANE_RELEASE_GENERIC(...) \
    KELVANE_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))

// A std::mutex the analysis knows as a capability.
class KELVANE_CAPABILITY("mutex") Mutex {
  public:
    void lock() KELVANE_ACQUIRE() { mutex_.lock(); }
    void unlock() KELVANE_RELEASE() { mutex_.unlock(); }

  private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds a Mutex for its scope; a condition variable can wait on it.
class KELVANE_SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) KELVANE_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() KELVANE_RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Waits on `condition` until `ready` holds; the mutex is let go meanwhile and held again on
    // return, so to the analysis it stays held. `ready` runs with the mutex held: a lambda that
    // reads guarded state says so with KELVANE_REQUIRES.
    template <typename Predicate>
    void wait(std::condition_variable& condition, Predicate ready) {
        condition.wait(lock_, std::move(ready));
    }
    // Waits on `condition` until it is notified, or wakes up spuriously.
    void wait(std::condition_variable& condition) { condition.wait(lock_); }
    // Like wait, but gives up after `timeout`.
    template <typename Duration>
    void waitFor(std::condition_variable& condition, const Duration& timeout) {
        condition.wait_for(lock_, timeout);
    }
    // Like wait, but gives up at `deadline`; gives whether `ready` held.
    template <typename TimePoint, typename Predicate>
    bool waitUntil(std::condition_variable& condition, const TimePoint& deadline, Predicate ready) {
        return condition.wait_until(lock_, deadline, std::move(ready));
    }
    template <typename TimePoint>
    void waitUntil(std::condition_variable& condition, const TimePoint& deadline) {
        condition.wait_until(lock_, deadline);
    }

    // Lets the mutex go before the end of the scope, and takes it again.
    void unlock() KELVANE_RELEASE() { lock_.unlock(); }
    void lock() KELVANE_ACQUIRE() { lock_.lock(); }

  private:
    std::unique_lock<std::mutex> lock_;
};

// A std::shared_mutex the analysis knows: many readers or one writer.
class KELVANE_CAPABILITY("mutex") SharedMutex {
  public:
    void lock() KELVANE_ACQUIRE() { mutex_.lock(); }
    void unlock() KELVANE_RELEASE() { mutex_.unlock(); }
    void lock_shared() KELVANE_ACQUIRE_SHARED() { mutex_.lock_shared(); }
    void unlock_shared() KELVANE_RELEASE_GENERIC() { mutex_.unlock_shared(); }

  private:
    std::shared_mutex mutex_;
};

// Holds a SharedMutex alone for its scope.
class KELVANE_SCOPED_CAPABILITY WriterLock {
  public:
    explicit WriterLock(SharedMutex& mutex) KELVANE_ACQUIRE(mutex) : mutex_(mutex) {
        mutex_.lock();
    }
    ~WriterLock() KELVANE_RELEASE() { mutex_.unlock(); }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

  private:
    SharedMutex& mutex_;
};

// Holds a SharedMutex shared with other readers for its scope.
class KELVANE_SCOPED_CAPABILITY ReaderLock {
  public:
    explicit ReaderLock(SharedMutex& mutex) KELVANE_ACQUIRE_SHARED(mutex) : mutex_(mutex) {
        mutex_.lock_shared();
    }
    ~ReaderLock() KELVANE_RELEASE() { mutex_.unlock_shared(); }
    ReaderLock(const ReaderLock&) = delete;
    ReaderLock& operator=(const ReaderLock&) = delete;

  private:
    SharedMutex& mutex_;
};

}  // namespace kelvane::inline platform
