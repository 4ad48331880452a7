// The manual purge's removal when memory runs out on one of its threads: on the logging thread
// the call ends by the exception, but only once no remover works on the folder or the list any
// more; on a remover, the names it could not form fail and the call goes on. The allocator of
// this binary fails the next allocation of the thread it is armed for.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/LogPacing.h"
#include "core/LoggedRemoval.h"
#include "core/PurgeList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"

namespace {

std::atomic<std::thread::id> failingThread{};

}  // namespace

void* operator new(std::size_t size) {
    std::thread::id armed = std::this_thread::get_id();
    if (failingThread.load(std::memory_order_relaxed) == armed &&
        failingThread.compare_exchange_strong(armed, std::thread::id{})) {
        throw std::bad_alloc();
    }
    if (void* allocated = std::malloc(size == 0 ? 1 : size)) {
        return allocated;
    }
    throw std::bad_alloc();
}

// GCC takes free in a replaced operator delete for a mismatch with the replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* allocated) noexcept {
    std::free(allocated);
}

void operator delete(void* allocated, std::size_t /*size*/) noexcept {
    std::free(allocated);
}
#pragma GCC diagnostic pop

namespace kelvane {

using namespace std::chrono_literals;

namespace {

enum class Thread { TheLogger, ARemover };

struct OutOfMemoryCase {
    const char* name;
    Thread failing;
};

// Removes slowly, so that the removers are busy when memory runs out, and arms the allocator
// for the chosen thread: the logger once the first chunk's last name is removed, so that it fails
// while it logs that chunk; a remover at its first removal, so that it fails forming its next
// name. Counts removals made after the call ended and removals through a closed descriptor.
class ArmingFileManager : public NSFileManager {
  public:
    ArmingFileManager(Thread failing, std::string lastOfFirstChunk)
        : failing_(failing), lastOfFirstChunk_(std::move(lastOfFirstChunk)) {}

    std::atomic<bool> armed{false};
    std::atomic<bool> returned{false};
    std::atomic<int> removedAfterReturn{0};
    std::atomic<int> removedThroughAClosedHandle{0};

    std::expected<void, NSError> removeItemInFolder(const FolderHandle& folder,
                                                    EntryName name) override {
        if (returned) {
            ++removedAfterReturn;
        }
        std::this_thread::sleep_for(200us);
        auto removed = NSFileManager::removeItemInFolder(folder, name);
        if (!removed && removed.error().code() == EBADF) {
            ++removedThroughAClosedHandle;
        }
        if (failing_ == Thread::TheLogger && name.view() == lastOfFirstChunk_) {
            arm(logger_);
        } else if (failing_ == Thread::ARemover && std::this_thread::get_id() != logger_) {
            arm(std::this_thread::get_id());
        }
        return removed;
    }

  private:
    void arm(std::thread::id thread) {
        if (!armed.exchange(true)) {
            failingThread = thread;
        }
    }

    const Thread failing_;
    const std::string lastOfFirstChunk_;
    const std::thread::id logger_ = std::this_thread::get_id();
};

}  // namespace

class RemoversOutOfMemoryTest : public LogSandboxTest,
                                public ::testing::WithParamInterface<OutOfMemoryCase> {
  protected:
    RemoversOutOfMemoryTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
        media = data.addAccount("account-1");
    }

    TelegramData data;
    std::string media;
};

TEST_P(RemoversOutOfMemoryTest, NoRemoverGoesOnWithWhatTheCallOwned) {
    constexpr std::size_t kFiles = 6'000;
    for (std::size_t i = 0; i < kFiles; ++i) {
        data.addMedia("account-1", "telegram-cloud-document-" + std::to_string(i));
    }
    const std::vector<std::string> listed =
        NSFileManager::defaultManager()->contentsOfDirectoryAtPath(media).value();
    auto files = std::make_shared<ArmingFileManager>(GetParam().failing,
                                                     listed[PurgeList::kMarkedPositions - 1]);
    bool threw = false;
    {
        auto folder = files->openFolderAtPath(media);
        ASSERT_TRUE(folder);
        PurgeList names;
        for (const std::string& name : listed) {
            ASSERT_TRUE(names.addIfPurgeable(name));
        }
        LogPacing pacing;
        try {
            removeAndLogEach(*files, *folder, names,
                             dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), pacing);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        files->returned = true;
    }
    failingThread = std::thread::id{};
    std::this_thread::sleep_for(300ms);

    ASSERT_TRUE(files->armed);
    EXPECT_EQ(threw, GetParam().failing == Thread::TheLogger);
    EXPECT_EQ(files->removedAfterReturn.load(), 0);
    EXPECT_EQ(files->removedThroughAClosedHandle.load(), 0);
    if (GetParam().failing == Thread::ARemover) {
        // The names the remover could not form stay, each with its line; every other one goes.
        std::size_t deleted = 0;
        std::size_t failed = 0;
        for (const std::string& message : loggedMessages(documentsLog())) {
            ++(message.starts_with("Deleted: ") ? deleted : failed);
        }
        EXPECT_GT(failed, 0u);
        EXPECT_EQ(deleted + failed, kFiles);
        EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(media)->size(),
                  failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, RemoversOutOfMemoryTest,
                         ::testing::Values(OutOfMemoryCase{"TheLogger", Thread::TheLogger},
                                           OutOfMemoryCase{"ARemover", Thread::ARemover}),
                         CaseName());

}  // namespace kelvane
