// Must not compile under clang's -Wthread-safety -Werror: it reads guarded state without its
// mutex. Shows that the annotations are really checked.

#include "platform/ThreadSafety.h"

namespace kelvane {

struct Counter {
    Mutex mutex;
    int value KELVANE_GUARDED_BY(mutex) = 0;
};

int readWithoutTheMutex(Counter& counter) {
    {
        MutexLock lock(counter.mutex);
        ++counter.value;
    }
    return counter.value;
}

}  // namespace kelvane
