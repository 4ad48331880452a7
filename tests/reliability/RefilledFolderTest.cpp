// A folder inside a folder being removed, which another thread keeps filling with new files for as
// long as it exists. The removal reads each folder from its start a few times at most, so it ends
// however fast the writer is: it either wins, or fails once with the folder not empty.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/foundation/NSFileManager.h"
#include "tests/reliability/BoundedRun.h"
#include "tests/support/FileTree.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace kelvane {

namespace {

// Creates files in `folder` one after another until stopped or until the folder is gone.
class Filler {
  public:
    explicit Filler(std::string folder) : folder_(std::move(folder)), thread_([this] { run(); }) {}
    ~Filler() {
        stopping_ = true;
        thread_.join();
    }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    int created() const { return created_; }

  private:
    void run() {
        while (!stopping_) {
            const std::string path = folder_ + "/new-" + std::to_string(created_);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                EXPECT_EQ(errno, ENOENT) << "cannot create " << path;
                return;
            }
            ::close(fd);
            ++created_;
        }
    }

    const std::string folder_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> created_{0};
    std::thread thread_;
};

}  // namespace

TEST(RefilledFolderTest, ARemovalEndsWhileAnotherThreadKeepsFillingAFolderInIt) {
    TemporaryFolder home;
    const std::string removed = home / "telegram-cloud-document-filled";
    for (int i = 0; i < 200; ++i) {
        filetree::makeFile(removed + "/inner/file-" + std::to_string(i));
    }
    filetree::makeFile(home / "beside", 3);
    Filler filler(removed + "/inner");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (filler.created() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    bool removedWhole = false;
    std::string failure;
    runBounded("the removal of a folder that is being filled", 60s, [&] {
        auto result = NSFileManager::defaultManager()->removeItemAtPath(removed);
        removedWhole = result.has_value();
        if (!result) {
            failure = result.error().localizedDescription();
        }
    });
    EXPECT_TRUE(removedWhole || failure.find("Directory not empty") != std::string::npos)
        << failure;
    std::printf("the removal %s while %d files were made\n",
                removedWhole ? "won" : "failed with the folder not empty", filler.created());
    EXPECT_TRUE(filetree::exists(home / "beside"));
}

}  // namespace kelvane
