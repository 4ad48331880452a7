#include "log/PendingMessages.h"

#include <algorithm>
#include <utility>

namespace kelvane {

namespace {

// The most memory a batch keeps for the next one once written: what a few hundred lines take.
// A larger one, left by a burst of lines, is given back.
constexpr std::size_t kKeptBytes = 64 * 1024;

}  // namespace

void PendingMessages::append(std::string_view message) {
    MutexLock lock(mutex_);
    // Room for both first: out of memory, the message is not added at all, never its bytes
    // without its length.
    if (waiting_.lengths.size() == waiting_.lengths.capacity()) {
        waiting_.lengths.reserve(std::max<std::size_t>(16, 2 * waiting_.lengths.capacity()));
    }
    if (const std::size_t needed = waiting_.text.size() + message.size();
        needed > waiting_.text.capacity()) {
        // Doubling, as append does: some standard libraries' reserve grows by exactly what is
        // asked, which would copy the whole batch for every message.
        waiting_.text.reserve(std::max(needed, 2 * waiting_.text.capacity()));
    }
    waiting_.text.append(message);
    waiting_.lengths.push_back(message.size());
}

void PendingMessages::writeEach(const std::function<void(std::string_view)>& writeLine) {
    {
        MutexLock lock(mutex_);
        std::swap(waiting_, taken_);
    }
    // Emptied however the writing ends, so that no message is ever written twice.
    struct Emptied {
        Batch& batch;
        ~Emptied() {
            if (batch.text.capacity() + batch.lengths.capacity() * sizeof(std::size_t) >
                kKeptBytes) {
                batch = Batch();
            } else {
                batch.text.clear();
                batch.lengths.clear();
            }
        }
    } emptied{taken_};
    const std::string_view text = taken_.text;
    std::size_t start = 0;
    for (const std::size_t length : taken_.lengths) {
        writeLine(text.substr(start, length));
        start += length;
    }
}

}  // namespace kelvane
