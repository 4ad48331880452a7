// Loads the built tweak into a process whose home is a sandbox, as the loader does on the device,
// and watches the automatic purge happen.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tests/support/FileTree.h"
#include "tests/support/SandboxTest.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TelegramData.h"

namespace kelvane {

using namespace std::chrono_literals;
using Tree = std::map<std::string, std::string>;

// Only one test here loads the tweak into the test process itself: a second dlopen of a library
// that is still loaded would not run its initialisers again. The others use a new process.
class TweakLoadTest : public SandboxTest {
  protected:
    TweakLoadTest() : data(inHome("Documents/telegram-data")) {
        // Over the default limit of 100 MiB: 60 MB purgeable and 50 MB that is not.
        overDocument = data.addMedia("account-1", "telegram-cloud-document-2-101", 60'000'000);
        // Account 1 holds a little over 110,000,000 bytes against a limit of 104,857,600. The
        // purgeable files alone come to 60,000,010, so the local video must count towards the
        // limit although it is kept.
        overPhoto = data.addMedia("account-1", "telegram-cloud-photo-size-1-102-y", 10);
        data.addMedia("account-1", "local-video.mp4", 50'000'000);
        // The name looks purgeable, but the file lies in a subfolder of the media folder and is
        // expected to stay.
        filetree::makeFile(data.mediaFolder("account-1") + "/cache/telegram-cloud-document-9", 5);
        // Under the limit.
        data.addMedia("account-2", "telegram-cloud-document-2-201", 90'000'000);
        // Account 2 totals 90,000,010 bytes, so its files stay although their names are of the
        // purgeable kind.
        data.addMedia("account-2", "telegram-cloud-document-size-4-202-m", 10);
        before = filetree::snapshot(home());
        // Taken from the snapshot after all the files are made, so the trees can differ only by
        // the two erased paths.
        expected = before;
        expected.erase(
            "Documents/telegram-data/account-1/postbox/media/telegram-cloud-document-2-101");
        expected.erase(
            "Documents/telegram-data/account-1/postbox/media/telegram-cloud-photo-size-1-102-y");
    }

    // Both files must be gone, so that polling does not stop between the two deletions and compare
    // a half-purged tree.
    bool purged() const { return !filetree::exists(overDocument) && !filetree::exists(overPhoto); }

    TelegramData data;
    std::string overDocument;
    std::string overPhoto;
    Tree before;
    Tree expected;
};

TEST_F(TweakLoadTest, LoadingTheTweakPurgesTheAccountOverTheLimitAfterTwoSeconds) {
    // Read before dlopen, so the time spent loading is included and the elapsed time cannot come
    // out shorter than the tweak's own delay.
    auto loaded = std::chrono::steady_clock::now();
    void* tweak = dlopen(KELVANE_TWEAK_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(tweak, nullptr) << dlerror();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(filetree::snapshot(home()), before) << "purged before its time";
    // The 15 seconds only bound the wait; a purge that never comes is reported by the comparison
    // of the trees below.
    while (!purged() && std::chrono::steady_clock::now() - loaded < 15s) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - loaded, 2s);
    EXPECT_EQ(filetree::snapshot(home()), expected);
}

TEST_F(TweakLoadTest, APlainProgramThatOnlyLoadsTheTweakGetsTheSamePurge) {
    // The host must outlive the two-second delay, since the purge happens inside its process;
    // three seconds leave one for the work.
    SubprocessResult run =
        runSubprocess({KELVANE_TWEAK_HOST, KELVANE_TWEAK_PATH, "sleep:3"}, {"HOME=" + home()}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(home()), expected);
}

TEST_F(TweakLoadTest, AProcessThatEndsBeforeTwoSecondsPurgesNothing) {
    SubprocessResult run = runSubprocess({KELVANE_TWEAK_HOST, KELVANE_TWEAK_PATH, "sleep:0.5"},
                                         {"HOME=" + home()}, 30s);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(filetree::snapshot(home()), before);
}

}  // namespace kelvane
