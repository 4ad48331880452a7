#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/NSNumber.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIMenu.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "tests/uikit/WindowTest.h"

namespace kelvane {

namespace {

// A settings screen: a table of three rows, one with a spinner, one with a menu button, one with
// a disclosure indicator.
class SettingsLikeController : public UIViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate {
  public:
    SettingsLikeController() : UIViewController(MadeByMake()) {}

    void viewDidLoad() override {
        setTitle("Kelvane");
        table = UITableView::make(view()->bounds(), UITableViewStyleInsetGrouped);
        // `shared_from_this()` works only once a `shared_ptr` owns the controller, so this wiring
        // belongs here and not in the constructor. The table keeps its delegate and data source
        // weakly, so the controller owning the table makes no ownership cycle.
        auto self = std::static_pointer_cast<SettingsLikeController>(shared_from_this());
        table->setDelegate(self);
        table->setDataSource(self);
        // With the mask left on, the starting frame would itself become constraints and compete
        // with the four below.
        table->setTranslatesAutoresizingMaskIntoConstraints(false);
        view()->addSubview(table);
        // The table is already a subview at this point: constraints between two views need a
        // common ancestor when they are activated.
        NSLayoutConstraint::activateConstraints({
            table->topAnchor().constraintEqualToAnchor(view()->topAnchor()),
            table->leadingAnchor().constraintEqualToAnchor(view()->leadingAnchor()),
            table->trailingAnchor().constraintEqualToAnchor(view()->trailingAnchor()),
            table->bottomAnchor().constraintEqualToAnchor(view()->bottomAnchor()),
        });
    }

    // Three sections of one row each, so the section number alone picks the content and the row is
    // always 0.
    int64_t numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override { return 3; }
    int64_t numberOfRowsInSection(const std::shared_ptr<UITableView>&, int64_t) override {
        return 1;
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                           const NSIndexPath& indexPath) override {
        // A new cell is built on each call and none is dequeued, so no accessory or tint can carry
        // over from another row.
        auto cell = UITableViewCell::make(UITableViewCellStyleSubtitle, "nya");
        if (indexPath.section() == 0) {
            configure(*cell, "Clear Cache", "trash", UIColor::redColor());
            auto spinner = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleMedium);
            // Started here because the cell test expects the "animating" state on the spinner's
            // node.
            spinner->startAnimating();
            cell->setAccessoryView(spinner);
        } else if (indexPath.section() == 1) {
            configure(*cell, "Max Cache Size", "gear", UIColor::labelColor());
            // Kept in a field so that tests can tap this very button and compare it with the
            // object behind its node. It stays null until the table asks for the cell of section
            // 1.
            limitButton = UIButton::buttonWithType(UIButtonTypeSystem);
            limitButton->setTitle("100 MB ▾", UIControlStateNormal);
            // An accessory view gets no constraints here, so the button takes its size from its
            // title.
            limitButton->sizeToFit();
            auto marked = UIAction::actionWithTitle("100 MB", nullptr, "", nullptr);
            // The mark is set through key-value coding: 1 under "state" is the on state, which the
            // open menu must report for this item and not for "200 MB".
            marked->setValue(NSNumber::numberWithInteger(1), "state");
            limitButton->setMenu(UIMenu::menuWithTitle(
                "Select a Cache Limit",
                {marked, UIAction::actionWithTitle("200 MB", nullptr, "", nullptr)}));
            // Makes a plain tap open the menu; the open-menu test depends on this when it calls
            // `tap()`.
            limitButton->setShowsMenuAsPrimaryAction(true);
            cell->setAccessoryView(limitButton);
        } else {
            configure(*cell, "Check Debug Logs", "text.magnifyingglass", UIColor::labelColor());
            // An accessory type, not an accessory view, so this row's node gets a "disclosure"
            // state and no child.
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        }
        return cell;
    }

    std::shared_ptr<UITableView> table;
    std::shared_ptr<UIButton> limitButton;

  private:
    // Fills the parts the rows share. The tint goes to the image view, yet the tests read it from
    // the cell's own node, as "red" or "label".
    static void configure(UITableViewCell& cell, const std::string& text, const std::string& image,
                          std::shared_ptr<UIColor> tint) {
        cell.textLabel()->setText(text);
        cell.imageView()->setImage(UIImage::systemImageNamed(image));
        cell.imageView()->setTintColor(std::move(tint));
    }
};

class ScreenDescriptionTest : public WindowTest {
  protected:
    // The member initialisers below have already run when this body starts, so `navigation_` holds
    // its root controller before it is presented.
    ScreenDescriptionTest() { root_->presentViewController(navigation_, true, nullptr); }

    // Valid only after a test has filled `screen_`; on an empty description `at(1)` throws. Index
    // 0 is the root controller and index 1 the presented navigation controller. The reference
    // points into `screen_`, so assigning a new description invalidates it.
    const ScreenNode& settingsNode() { return screen_.children.at(1); }

    std::shared_ptr<SettingsLikeController> settings_ = std::make_shared<SettingsLikeController>();
    // Built from `settings_`, so it must stay declared after it: members are initialised in
    // declaration order.
    std::shared_ptr<UINavigationController> navigation_ = UINavigationController::make(settings_);
    ScreenNode screen_;
};

TEST_F(ScreenDescriptionTest, TheWindowShowsItsRootThenThePresentedNavigationController) {
    screen_ = window_->describeScreen();

    EXPECT_EQ(screen_.kind, "UIWindow");
    EXPECT_TRUE(screen_.hasState("key"));
    ASSERT_EQ(screen_.children.size(), 2u);
    EXPECT_EQ(screen_.children[0].kind, "UIViewController");
    const ScreenNode& navigation = settingsNode();
    EXPECT_EQ(navigation.kind, "UINavigationController");
    EXPECT_EQ(navigation.text, "Kelvane");
    // With a single controller on the stack there is nothing to go back to. The pushed log viewer
    // test covers the opposite case.
    EXPECT_FALSE(navigation.hasState("back"));
    EXPECT_EQ(navigation.frame, window_->bounds());

    // The search goes below the navigation node, so the table does not have to be its direct
    // child.
    const ScreenNode* table = navigation.findKind("UITableView");
    ASSERT_NE(table, nullptr);
    std::vector<std::string> rows;
    for (const ScreenNode& cell : table->children) {
        EXPECT_EQ(cell.kind, "UITableViewCell");
        rows.push_back(cell.text);
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"Clear Cache", "Max Cache Size", "Check Debug Logs"}));
}

// Text, image and tint are folded into the cell's node, which leaves the accessory view as its
// only child. That is why the first two rows have one child and the disclosure row has none.
TEST_F(ScreenDescriptionTest, CellsShowTheirImageTintAndAccessory) {
    screen_ = window_->describeScreen();

    const ScreenNode* clear = screen_.findText("Clear Cache");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->image, "trash");
    EXPECT_EQ(clear->tint, "red");
    ASSERT_EQ(clear->children.size(), 1u);
    EXPECT_EQ(clear->children[0].kind, "UIActivityIndicatorView");
    EXPECT_TRUE(clear->children[0].hasState("animating"));

    const ScreenNode* limit = screen_.findText("Max Cache Size");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->tint, "label");
    ASSERT_EQ(limit->children.size(), 1u);
    EXPECT_EQ(limit->children[0].kind, "UIButton");
    EXPECT_EQ(limit->children[0].text, "100 MB ▾");
    EXPECT_TRUE(limit->children[0].hasState("menu"));

    const ScreenNode* logs = screen_.findText("Check Debug Logs");
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(logs->image, "text.magnifyingglass");
    EXPECT_TRUE(logs->hasState("disclosure"));
    EXPECT_TRUE(logs->children.empty());
}

TEST_F(ScreenDescriptionTest, ANodeLeadsBackToTheObjectItShows) {
    screen_ = window_->describeScreen();

    const ScreenNode* limit = screen_.findText("Max Cache Size");
    ASSERT_NE(limit, nullptr);
    // The node refers to its object weakly, so it has to be locked first. The cast gives null if
    // the object is gone or is not a cell, and the assertion below catches both.
    auto cell = std::dynamic_pointer_cast<UITableViewCell>(limit->object.lock());
    ASSERT_NE(cell, nullptr);
    // `indexPathForRow` takes the row first: (0, 1) is row 0 of section 1, the "Max Cache Size"
    // row.
    EXPECT_EQ(settings_->table->indexPathForCell(*cell), NSIndexPath::indexPathForRow(0, 1));
    EXPECT_EQ(limit->children[0].object.lock(), settings_->limitButton);
}

TEST_F(ScreenDescriptionTest, ASelectedRowShowsAsSelected) {
    // The controller has no `didSelectRowAtIndexPath` of its own and nothing here deselects the
    // row, so the selection is still there when the screen is described.
    ASSERT_TRUE(settings_->table->tapRowAtIndexPath(NSIndexPath::indexPathForRow(0, 2)));

    screen_ = window_->describeScreen();

    EXPECT_TRUE(screen_.findText("Check Debug Logs")->hasState("selected"));
    EXPECT_FALSE(screen_.findText("Clear Cache")->hasState("selected"));
}

TEST_F(ScreenDescriptionTest, AnOpenMenuShowsAboveEverythingWithItsMarkedItem) {
    // Layout makes the table ask for its cells, and that is what creates `limitButton`. Without it
    // the next line could go through a null pointer.
    window_->layoutIfNeeded();
    ASSERT_TRUE(settings_->limitButton->tap());

    screen_ = window_->describeScreen();

    // The open menu is the window's last child, after the presented navigation controller, because
    // children run from the bottom to the top.
    const ScreenNode& menu = screen_.children.back();
    EXPECT_EQ(menu.kind, "UIMenu");
    EXPECT_EQ(menu.text, "Select a Cache Limit");
    ASSERT_EQ(menu.children.size(), 2u);
    EXPECT_EQ(menu.children[0].text, "100 MB");
    EXPECT_TRUE(menu.children[0].hasState("on"));
    EXPECT_FALSE(menu.children[1].hasState("on"));
}

TEST_F(ScreenDescriptionTest, AnAlertShowsItsTitleMessageAndActions) {
    auto alert = UIAlertController::alertControllerWithTitle(
        "Clear Cache?", "You sure about it, homie?", UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDestructive, nullptr));
    // Presented from the settings controller inside the stack, yet the alert appears as a third
    // child of the window, beside the navigation controller and not below it. Title and message
    // become `text` and `detail`, and an action's style becomes a state of its node.
    settings_->presentViewController(alert, true, nullptr);

    screen_ = window_->describeScreen();

    ASSERT_EQ(screen_.children.size(), 3u);
    const ScreenNode& shown = screen_.children[2];
    EXPECT_EQ(shown.kind, "UIAlertController");
    EXPECT_EQ(shown.text, "Clear Cache?");
    EXPECT_EQ(shown.detail, "You sure about it, homie?");
    ASSERT_EQ(shown.children.size(), 2u);
    EXPECT_EQ(shown.children[0].text, "Cancel");
    EXPECT_TRUE(shown.children[0].hasState("cancel"));
    EXPECT_EQ(shown.children[1].text, "OK");
    EXPECT_TRUE(shown.children[1].hasState("destructive"));
}

TEST_F(ScreenDescriptionTest, ADimmedOverlayShowsAboveTheTableWithACentredSpinner) {
    // The overlay copies the bounds of the settings view when it is made, so those must have their
    // final size by then.
    window_->layoutIfNeeded();
    auto overlay = UIView::make(settings_->view()->bounds());
    overlay->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.6));
    overlay->setTag(9999);
    auto spinner = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleLarge);
    // `center()` is in the coordinates of the overlay's superview, while the spinner is placed in
    // the overlay's own. Both agree because the overlay starts at the origin: with bounds of 390
    // by 844 the centre is (195, 422) in either.
    spinner->setCenter(overlay->center());
    spinner->startAnimating();
    overlay->addSubview(spinner);
    settings_->view()->addSubview(overlay);

    screen_ = window_->describeScreen();

    // The settings view's node, whose children follow the order of its subviews: the table added
    // in `viewDidLoad`, then the overlay on top.
    const ScreenNode& content = settingsNode().children.at(0);
    ASSERT_EQ(content.children.size(), 2u);
    EXPECT_EQ(content.children[0].kind, "UITableView");
    const ScreenNode& dim = content.children[1];
    EXPECT_EQ(dim.tag, 9999);
    EXPECT_EQ(dim.background, "black alpha 0.6");
    EXPECT_EQ(dim.frame, window_->bounds());
    ASSERT_EQ(dim.children.size(), 1u);
    const ScreenNode& large = dim.children[0];
    EXPECT_TRUE(large.hasState("animating"));
    EXPECT_TRUE(large.hasState("large"));
    EXPECT_EQ(CGRectGetMidX(large.frame), CGRectGetMidX(window_->bounds()));
    EXPECT_EQ(CGRectGetMidY(large.frame), CGRectGetMidY(window_->bounds()));
}

TEST_F(ScreenDescriptionTest, APushedLogViewerShowsItsTitleTheBackTitleAndItsText) {
    auto viewer = UIViewController::make();
    viewer->setTitle("Debug Logs");
    auto text = UITextView::make(CGRectZero);
    text->setText("2024-01-01 10:00:00 - hello\n");
    text->setEditable(false);
    text->setFont(UIFont::monospacedSystemFontOfSize(13, UIFontWeightRegular));
    text->setTextColor(UIColor::labelColor());
    text->setTranslatesAutoresizingMaskIntoConstraints(false);
    viewer->view()->addSubview(text);
    NSLayoutConstraint::activateConstraints({
        text->topAnchor().constraintEqualToAnchor(viewer->view()->topAnchor()),
        text->leadingAnchor().constraintEqualToAnchor(viewer->view()->leadingAnchor()),
        text->trailingAnchor().constraintEqualToAnchor(viewer->view()->trailingAnchor()),
        text->bottomAnchor().constraintEqualToAnchor(viewer->view()->bottomAnchor()),
    });
    navigation_->pushViewController(viewer, true);

    screen_ = window_->describeScreen();

    const ScreenNode& navigation = settingsNode();
    EXPECT_EQ(navigation.text, "Debug Logs");
    EXPECT_EQ(navigation.detail, "Kelvane");
    EXPECT_TRUE(navigation.hasState("back"));
    const ScreenNode* shown = navigation.findKind("UITextView");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->body, nullptr);
    EXPECT_EQ(*shown->body, "2024-01-01 10:00:00 - hello\n");
    EXPECT_EQ(shown->body.get(), &text->text()) << "the text is shared, not copied";
    EXPECT_EQ(shown->frame, window_->bounds());
    EXPECT_EQ(shown->tint, "label");
    EXPECT_FALSE(shown->hasState("editable"));
    EXPECT_TRUE(shown->hasState("selectable"));
    EXPECT_TRUE(shown->hasState("scrollEnabled"));
    EXPECT_TRUE(shown->hasState("monospaced"));
    EXPECT_EQ(navigation.findText("Clear Cache"), nullptr);
}

}  // namespace

}  // namespace kelvane
