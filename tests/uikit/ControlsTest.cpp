#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSNumber.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIMenu.h"
#include "tests/uikit/WindowTest.h"

namespace kelvane {

namespace {

// A system button in the middle of the screen whose menu of two items is its primary action.
class ButtonMenuTest : public WindowTest {
  protected:
    ButtonMenuTest() {
        button_->setTitle("100 MB ▾", UIControlStateNormal);
        // Sized before it is centred, so that the final size is what ends up around the point.
        button_->sizeToFit();
        button_->setCenter({195, 422});
        button_->setMenu(menu_);
        button_->setShowsMenuAsPrimaryAction(true);
        rootView()->addSubview(button_);
    }

    // The handler captures the fixture by pointer, so an item made here must not be chosen after
    // the test has ended.
    std::shared_ptr<UIAction> item(std::string title) {
        return UIAction::actionWithTitle(title, nullptr, "",
                                         [this, title](const std::shared_ptr<UIAction>& chosen) {
                                             picked.push_back(chosen->title());
                                             // Sampled inside the handler, because afterwards the
                                             // menu is closed whichever of the two came first.
                                             menuOpenWhenPicked = window_->openMenu() != nullptr;
                                         });
    }

    std::vector<std::string> picked;
    // Starts as true, so a test that expects false passes only if the handler ran and found the
    // menu closed.
    bool menuOpenWhenPicked = true;
    std::shared_ptr<UIMenu> menu_ =
        UIMenu::menuWithTitle("Select a Cache Limit", {item("100 MB"), item("200 MB")});
    std::shared_ptr<UIButton> button_ = UIButton::buttonWithType(UIButtonTypeSystem);
};

TEST_F(ButtonMenuTest, ATapOpensTheMenuAndPickingAnItemClosesItThenRunsTheHandler) {
    ASSERT_TRUE(button_->tap());
    ASSERT_EQ(window_->openMenu(), menu_);

    EXPECT_TRUE(window_->chooseMenuAction(menu_->children()[1]));

    EXPECT_EQ(picked, (std::vector<std::string>{"200 MB"}));
    EXPECT_FALSE(menuOpenWhenPicked);
    EXPECT_EQ(window_->openMenu(), nullptr);
}

TEST_F(ButtonMenuTest, AnItemCanOnlyBeChosenFromTheOpenMenu) {
    EXPECT_FALSE(window_->chooseMenuAction(menu_->children()[0]));

    ASSERT_TRUE(button_->tap());
    // This item has the same recording handler as the real ones, so the empty list below proves
    // that it was refused and not just silent. The refusal also leaves the menu open.
    EXPECT_FALSE(window_->chooseMenuAction(item("elsewhere")));

    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(window_->openMenu(), menu_);
}

TEST_F(ButtonMenuTest, ATapWhileTheMenuIsOpenOnlyClosesIt) {
    ASSERT_TRUE(button_->tap());

    // With the menu open the tap is spent on closing it and does not reach the button, hence
    // false.
    EXPECT_FALSE(button_->tap());

    EXPECT_EQ(window_->openMenu(), nullptr);
    EXPECT_TRUE(picked.empty());
}

TEST_F(ButtonMenuTest, AButtonWhoseMenuIsNotItsPrimaryActionOpensNothing) {
    button_->setShowsMenuAsPrimaryAction(false);

    // True here means that the button received the tap, not that a menu opened.
    EXPECT_TRUE(button_->tap());

    EXPECT_EQ(window_->openMenu(), nullptr);
}

TEST_F(ButtonMenuTest, ACoveredButtonCannotBeTapped) {
    // Added after the button and as large as the root view, so it lies in front and takes the
    // touch at the button's position.
    rootView()->addSubview(UIView::make(rootView()->bounds()));

    EXPECT_FALSE(button_->tap());

    EXPECT_EQ(window_->openMenu(), nullptr);
}

TEST(UIActionTest, KeyValueCodingOfStateMarksTheItem) {
    auto action = UIAction::actionWithTitle("300 MB", nullptr, "", nullptr);
    EXPECT_EQ(action->state(), UIMenuElementStateOff);

    // The number 1 is the raw value of the on state, which is how a caller marks an item through
    // key-value coding.
    action->setValue(NSNumber::numberWithInteger(1), "state");

    EXPECT_EQ(action->state(), UIMenuElementStateOn);
}

TEST(UIActionDeathTest, KeyValueCodingOfAnUnknownKeyStopsTheProcess) {
    auto action = UIAction::actionWithTitle("300 MB", nullptr, "", nullptr);

    // The statement runs in a child process, so the stop does not end the test run; the text is
    // matched against what the child prints.
    EXPECT_DEATH(action->setValue(NSNumber::numberWithInteger(1), "mark"),
                 "not key value coding-compliant for the key mark");
}

// The confirmation alert of a settings screen, presented from the root controller.
class AlertTest : public WindowTest {
  protected:
    // The order of these calls sets the indexes the tests use: action(0) is Cancel without a
    // handler, action(1) is OK with the recording one.
    AlertTest() {
        alert_->addAction(
            UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr));
        alert_->addAction(UIAlertAction::actionWithTitle(
            "OK", UIAlertActionStyleDestructive, [this](const std::shared_ptr<UIAlertAction>& a) {
                handled.push_back(a->title());
                stillPresented = root_->presentedViewController() != nullptr;
            }));
    }

    std::shared_ptr<UIAlertAction> action(std::size_t index) { return alert_->actions().at(index); }

    std::vector<std::string> handled;
    // Starts as true for the same reason as the menu flag: only a handler that ran after the
    // dismissal can turn it to false.
    bool stillPresented = true;
    std::shared_ptr<UIAlertController> alert_ = UIAlertController::alertControllerWithTitle(
        "Clear Cache?", "You sure about it, homie?", UIAlertControllerStyleAlert);
};

TEST_F(AlertTest, ATapOnAnActionDismissesTheAlertThenRunsItsHandler) {
    root_->presentViewController(alert_, true, nullptr);

    EXPECT_TRUE(alert_->tapAction(action(1)));

    EXPECT_EQ(handled, (std::vector<std::string>{"OK"}));
    EXPECT_FALSE(stillPresented);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(AlertTest, AnActionWithoutAHandlerOnlyDismisses) {
    root_->presentViewController(alert_, true, nullptr);

    EXPECT_TRUE(alert_->tapAction(action(0)));

    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(AlertTest, AnAlertThatIsNotShownCannotBeTapped) {
    EXPECT_FALSE(alert_->tapAction(action(1)));

    EXPECT_TRUE(handled.empty());
}

TEST_F(AlertTest, AnAlertCoveredByAnotherPresentedControllerCannotBeTapped) {
    root_->presentViewController(alert_, true, nullptr);
    // The alert itself presents the new controller, so it stays presented by the root but is no
    // longer on top.
    alert_->presentViewController(UIViewController::make(), true, nullptr);

    EXPECT_FALSE(alert_->tapAction(action(1)));

    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(root_->presentedViewController(), alert_);
}

TEST_F(AlertTest, AnActionOfAnotherAlertIsRefused) {
    root_->presentViewController(alert_, true, nullptr);

    // Same title and style as the alert's own OK, so the refusal must come from which object it is
    // and not from how it looks.
    EXPECT_FALSE(alert_->tapAction(
        UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDestructive, nullptr)));

    EXPECT_EQ(root_->presentedViewController(), alert_);
}

}  // namespace

}  // namespace kelvane
