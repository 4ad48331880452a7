#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/uikit/WindowTest.h"

namespace kelvane {

namespace {

class CountingController : public UIViewController {
  public:
    CountingController() : UIViewController(MadeByMake()) {}

    void viewDidLoad() override {
        ++loads;
        // Adds one subview per load, so a second load of the same view would also show in its
        // subview count.
        view()->addSubview(UIView::make());
    }

    int loads = 0;
};

TEST(ViewControllerTest, TheViewIsMadeOnFirstUseAndViewDidLoadRunsOnce) {
    auto controller = std::make_shared<CountingController>();
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->loads, 0);

    // The first access makes the view and runs `viewDidLoad`; the second must return the same
    // object without loading again.
    std::shared_ptr<UIView> first = controller->view();
    std::shared_ptr<UIView> second = controller->view();

    EXPECT_TRUE(controller->isViewLoaded());
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->subviews().size(), 1u);
}

using PresentationTest = WindowTest;

TEST_F(PresentationTest, APresentedControllerCoversTheWindowUntilDismissed) {
    auto presented = UIViewController::make();
    bool completed = false;

    root_->presentViewController(presented, true, [&] { completed = true; });

    EXPECT_TRUE(completed);
    EXPECT_EQ(root_->presentedViewController(), presented);
    EXPECT_EQ(presented->presentingViewController(), root_);
    EXPECT_EQ(presented->view()->window(), window_);
    EXPECT_EQ(presented->view()->frame(), window_->bounds());
    // The last subview is the topmost, so the presented view lies above the root's.
    EXPECT_EQ(window_->subviews().back(), presented->view());

    // Reset so that the check below proves the dismissal's own completion ran.
    completed = false;
    // Called on the presented controller, which presents nothing itself, so the request has to
    // reach its presenter.
    presented->dismissViewControllerAnimated(true, [&] { completed = true; });

    EXPECT_TRUE(completed);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_EQ(presented->presentingViewController(), nullptr);
    EXPECT_EQ(presented->view()->window(), nullptr);
}

TEST_F(PresentationTest, AControllerPresentsOneControllerAtATime) {
    auto first = UIViewController::make();
    auto second = UIViewController::make();
    bool secondCompleted = false;
    root_->presentViewController(first, true, nullptr);

    // `root_` is already presenting, so this request is dropped: its completion does not run and
    // `second` gets no presenter.
    root_->presentViewController(second, true, [&] { secondCompleted = true; });

    EXPECT_FALSE(secondCompleted);
    EXPECT_EQ(root_->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(PresentationTest, DismissingFromThePresenterAlsoDismissesWhatThePresentedOnePresents) {
    auto middle = UIViewController::make();
    auto top = UIViewController::make();
    root_->presentViewController(middle, true, nullptr);
    middle->presentViewController(top, true, nullptr);
    ASSERT_EQ(top->presentingViewController(), middle);

    // Dismissing at the bottom of the chain root, middle, top removes everything above the root,
    // so the window is left with the root view alone.
    root_->dismissViewControllerAnimated(true, nullptr);

    EXPECT_EQ(root_->presentedViewController(), nullptr);
    EXPECT_EQ(middle->presentedViewController(), nullptr);
    EXPECT_EQ(top->view()->window(), nullptr);
    EXPECT_EQ(window_->subviews(), (std::vector<std::shared_ptr<UIView>>{rootView()}));
}

TEST_F(PresentationTest, DismissingWithNothingPresentedDoesNothing) {
    bool completed = false;

    // The root neither presents anything nor is presented, so there is nothing to dismiss and the
    // completion is not called either.
    root_->dismissViewControllerAnimated(true, [&] { completed = true; });

    EXPECT_FALSE(completed);
}

TEST(PresentationOutsideAWindowTest, AControllerWhoseViewIsInNoWindowPresentsNothing) {
    auto presenter = UIViewController::make();
    // Loads the presenter's view first, so that the missing window is the reason for the refusal
    // and not an unloaded view.
    presenter->view();
    auto presented = UIViewController::make();

    presenter->presentViewController(presented, true, nullptr);

    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The refusal comes before the other controller's view is touched, so it stays unloaded.
    EXPECT_FALSE(presented->isViewLoaded());
}

TEST_F(PresentationTest, AControllerInANavigationControllerPresentsThroughIt) {
    auto settings = UIViewController::make();
    auto navigation = UINavigationController::make(settings);
    root_->presentViewController(navigation, true, nullptr);
    auto alert = UIViewController::make();

    // The navigation controller becomes the actual presenter, but `settings` still reports the
    // alert as its own, so code inside the stack can ask either one.
    settings->presentViewController(alert, true, nullptr);

    EXPECT_EQ(alert->presentingViewController(), navigation);
    EXPECT_EQ(navigation->presentedViewController(), alert);
    EXPECT_EQ(settings->presentedViewController(), alert);

    // Takes away only the alert. The navigation controller, itself presented by the root, has to
    // stay.
    settings->dismissViewControllerAnimated(true, nullptr);

    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(root_->presentedViewController(), navigation);
}

class NavigationTest : public WindowTest {
  protected:
    // Presenting brings the navigation view into the window and so loads the view of `settings_`;
    // tests start with its `loads` at 1.
    NavigationTest() {
        settings_->setTitle("Kelvane");
        root_->presentViewController(navigation_, true, nullptr);
    }

    std::shared_ptr<CountingController> settings_ = std::make_shared<CountingController>();
    // Needs `settings_` to be built already, so the order of these two members matters.
    std::shared_ptr<UINavigationController> navigation_ = UINavigationController::make(settings_);
};

TEST_F(NavigationTest, TheRootControllerFillsTheNavigationControllersView) {
    EXPECT_EQ(navigation_->viewControllers(),
              (std::vector<std::shared_ptr<UIViewController>>{settings_}));
    EXPECT_EQ(navigation_->topViewController(), settings_);
    EXPECT_EQ(settings_->navigationController(), navigation_);
    EXPECT_EQ(settings_->view()->superview(), navigation_->view());
    EXPECT_EQ(settings_->view()->frame(), window_->bounds());
    EXPECT_EQ(settings_->loads, 1);
}

TEST_F(NavigationTest, PushShowsTheNewTopAndPopGoesBack) {
    auto viewer = std::make_shared<CountingController>();

    navigation_->pushViewController(viewer, true);

    EXPECT_EQ(navigation_->topViewController(), viewer);
    EXPECT_EQ(viewer->navigationController(), navigation_);
    EXPECT_EQ(viewer->loads, 1);
    EXPECT_EQ(viewer->view()->superview(), navigation_->view());
    EXPECT_EQ(viewer->view()->frame(), window_->bounds());
    // Only the top controller's view is in the hierarchy. The one below keeps its loaded view,
    // which is why `loads` is still 1 after the pop.
    EXPECT_EQ(settings_->view()->superview(), nullptr);

    // The pop hands back the removed controller, which then has neither a navigation controller
    // nor a superview.
    EXPECT_EQ(navigation_->popViewControllerAnimated(true), viewer);

    EXPECT_EQ(navigation_->topViewController(), settings_);
    EXPECT_EQ(viewer->navigationController(), nullptr);
    EXPECT_EQ(viewer->view()->superview(), nullptr);
    EXPECT_EQ(settings_->view()->superview(), navigation_->view());
    EXPECT_EQ(settings_->loads, 1);
}

TEST_F(NavigationTest, TheRootControllerIsNeverPopped) {
    // With one controller on the stack the pop returns null and leaves it in place.
    EXPECT_EQ(navigation_->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(navigation_->topViewController(), settings_);
}

TEST_F(NavigationTest, AControllerAlreadyInTheStackIsNotPushedAgain) {
    // Pushing a controller that is already on the stack is ignored, so the count stays at 1.
    navigation_->pushViewController(settings_, true);

    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

TEST(NavigationBeforeShowingTest, PushedControllersLoadTheirViewsOnlyWhenShown) {
    auto first = std::make_shared<CountingController>();
    auto second = std::make_shared<CountingController>();
    auto navigation = UINavigationController::make(first);

    navigation->pushViewController(second, false);
    // Neither creating the navigation controller nor pushing loads a view.
    EXPECT_EQ(first->loads + second->loads, 0);

    // Loading the navigation view loads the top controller's view alone; `first` is covered and
    // waits until it is shown.
    navigation->view();
    EXPECT_EQ(first->loads, 0);
    EXPECT_EQ(second->loads, 1);
}

}  // namespace

}  // namespace kelvane
