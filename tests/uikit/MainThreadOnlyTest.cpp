// The toolkit's "main thread only", checked while the debug checks are armed, as they are in
// every test program.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

namespace kelvane {

namespace {

constexpr const char* kOffMain = "expected to execute on queue \\[main-queue\\]";

class MainThreadOnlyTest : public ::testing::Test {
  protected:
    MainThreadOnlyTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MainThreadOnlyTest, MakingAViewOrAControllerOffTheMainThreadStops) {
    EXPECT_DEATH(std::thread([] { (void)UILabel::make(); }).join(), kOffMain);
    EXPECT_DEATH(std::thread([] { (void)UIViewController::make(); }).join(), kOffMain);
}

// The crash class the check is for: the last reference to a view let go on a worker thread.
TEST_F(MainThreadOnlyTest, AViewReleasedLastOnAWorkerThreadStops) {
    EXPECT_DEATH(
        {
            std::shared_ptr<UIView> label = UILabel::make();
            std::thread([label = std::move(label)]() mutable { label.reset(); }).join();
        },
        kOffMain);
}

TEST_F(MainThreadOnlyTest, ChangingTheViewTreeOffTheMainThreadStops) {
    std::shared_ptr<UIView> parent = UIView::make();
    std::shared_ptr<UIView> child = UIView::make();
    EXPECT_DEATH(std::thread([&] { parent->addSubview(child); }).join(), kOffMain);
}

}  // namespace

}  // namespace kelvane
