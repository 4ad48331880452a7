#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/uikit/WindowTest.h"

namespace kelvane {

namespace {

// Takes the section first, the reverse of `indexPathForRow`. The row defaults to 0, so `at(2)` is
// the single row of section 2.
NSIndexPath at(int64_t section, int64_t row = 0) {
    return NSIndexPath::indexPathForRow(row, section);
}

// Rows titled "<section>.<row>", from cells of one reuse identifier; records what it is asked.
class NumberedRows : public UITableViewDataSource, public UITableViewDelegate {
  public:
    // One entry per section: {1, 1, 1} means three sections of one row each.
    explicit NumberedRows(std::vector<int64_t> rowsPerSection)
        : rowsPerSection_(std::move(rowsPerSection)) {}

    int64_t numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override {
        return static_cast<int64_t>(rowsPerSection_.size());
    }
    int64_t numberOfRowsInSection(const std::shared_ptr<UITableView>&, int64_t section) override {
        // `at` throws for a section outside the vector, so a request for a section that does not
        // exist fails loudly.
        return rowsPerSection_.at(section);
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override {
        // Recorded before the dequeue, so a request counts whether its cell is reused or new;
        // `made` below counts only the new ones.
        asked.push_back(indexPath);
        std::shared_ptr<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier("row");
        if (cell == nullptr) {
            cell = UITableViewCell::make(UITableViewCellStyleSubtitle, "row");
            ++made;
        }
        // Set on each request, because a dequeued cell still carries the text of the row it showed
        // before.
        cell->textLabel()->setText(std::to_string(indexPath.section()) + "." +
                                   std::to_string(indexPath.row()));
        return cell;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                 const NSIndexPath& indexPath) override {
        selected.push_back(indexPath);
        // Captures the table's selection during the callback, which lets a test prove that the row
        // is already selected when the delegate hears of it.
        selectedWhenTold = tableView->indexPathForSelectedRow();
    }

    std::vector<NSIndexPath> asked;
    std::vector<NSIndexPath> selected;
    // Empty until the first selection callback.
    std::optional<NSIndexPath> selectedWhenTold;
    int made = 0;

  private:
    std::vector<int64_t> rowsPerSection_;
};

// A table filling the root controller's view, as a settings screen lays it out.
class TableViewTest : public WindowTest {
  protected:
    // Wires the table up without laying it out, so that the first layout test can still see an
    // empty `asked`.
    TableViewTest() {
        table_->setDataSource(rows_);
        table_->setDelegate(rows_);
        table_->setTranslatesAutoresizingMaskIntoConstraints(false);
        rootView()->addSubview(table_);
        NSLayoutConstraint::activateConstraints({
            table_->topAnchor().constraintEqualToAnchor(rootView()->topAnchor()),
            table_->leadingAnchor().constraintEqualToAnchor(rootView()->leadingAnchor()),
            table_->trailingAnchor().constraintEqualToAnchor(rootView()->trailingAnchor()),
            table_->bottomAnchor().constraintEqualToAnchor(rootView()->bottomAnchor()),
        });
    }

    // The titles of the visible cells in the table's order. A title such as "1.0" names its
    // section and row, so one comparison checks both content and order.
    std::vector<std::string> texts() const {
        std::vector<std::string> shown;
        for (const auto& cell : table_->visibleCells()) {
            shown.push_back(cell->textLabel()->text());
        }
        return shown;
    }

    // The fixture must hold this reference: the table keeps its data source and delegate weakly
    // and would lose its rows without it.
    std::shared_ptr<NumberedRows> rows_ =
        std::make_shared<NumberedRows>(std::vector<int64_t>{1, 1, 1});
    std::shared_ptr<UITableView> table_ =
        UITableView::make(CGRectZero, UITableViewStyleInsetGrouped);
};

TEST_F(TableViewTest, TheFirstLayoutPassAsksTheDataSourceForEveryRow) {
    EXPECT_TRUE(rows_->asked.empty());

    window_->layoutIfNeeded();

    EXPECT_EQ(rows_->asked, (std::vector<NSIndexPath>{at(0), at(1), at(2)}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"0.0", "1.0", "2.0"}));
    EXPECT_EQ(table_->frame(), window_->bounds());
    EXPECT_EQ(table_->cellForRowAtIndexPath(at(1))->superview(), table_);
    EXPECT_EQ(table_->indexPathForCell(*table_->visibleCells()[2]), at(2));
    // Sections run from 0 to 2, so section 3 has no cell and the lookup gives null.
    EXPECT_EQ(table_->cellForRowAtIndexPath(at(3)), nullptr);
}

TEST_F(TableViewTest, RowsAreStackedWithoutOverlapping) {
    window_->layoutIfNeeded();
    const auto cells = table_->visibleCells();

    for (std::size_t row = 1; row < cells.size(); ++row) {
        const CGRect above = cells[row - 1]->frame();
        // Greater or equal, not equal, because the gap between two sections may separate
        // neighbouring rows.
        EXPECT_GE(cells[row]->frame().origin.y, above.origin.y + above.size.height);
        EXPECT_GT(cells[row]->frame().size.width, 0);
    }
}

TEST_F(TableViewTest, ReloadDataReusesTheCellsThatLeftTheTable) {
    window_->layoutIfNeeded();
    // All cells are on screen after the first layout, so the reuse queue is still empty.
    EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("row"), nullptr);
    // A copy of the shared pointers, which keeps the old cells alive. The comparison below
    // therefore can't match a new cell that happens to land at a freed address.
    const auto before = table_->visibleCells();

    table_->reloadData();
    window_->layoutIfNeeded();

    // Three requests from the first layout and three after the reload, while `made` stays at 3
    // because the second round was served from the queue.
    EXPECT_EQ(rows_->asked.size(), 6u);
    EXPECT_EQ(rows_->made, 3);
    for (const auto& cell : table_->visibleCells()) {
        // Looks for membership, not position: which queued cell goes to which row does not matter.
        EXPECT_NE(std::find(before.begin(), before.end(), cell), before.end());
    }
}

TEST_F(TableViewTest, ReloadingASectionAsksAgainForThatSectionOnly) {
    window_->layoutIfNeeded();
    const auto before = table_->visibleCells();
    // Drops the three requests of the first layout, so that only those of the reload are left.
    rows_->asked.clear();

    // No layout pass follows, so the reload itself has to ask for the new cell.
    table_->reloadSections(NSIndexSet::indexSetWithIndex(1), UITableViewRowAnimationAutomatic);

    EXPECT_EQ(rows_->asked, (std::vector<NSIndexPath>{at(1)}));
    const auto after = table_->visibleCells();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    // The new cell is asked for while the old one is still shown, so it is a new one; the old
    // one goes to the reuse queue afterwards.
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(before[1]->superview(), nullptr);
    // Proves that the replaced cell reached the queue, since the dequeue hands back that very
    // object.
    EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("row"), before[1]);
}

TEST_F(TableViewTest, ReloadingASectionTheTableDoesNotHaveChangesNothing) {
    window_->layoutIfNeeded();
    rows_->asked.clear();

    // Index 3 is one past the last section; the reload must neither ask the data source nor
    // disturb the rows shown.
    table_->reloadSections(NSIndexSet::indexSetWithIndex(3), UITableViewRowAnimationAutomatic);

    EXPECT_TRUE(rows_->asked.empty());
    EXPECT_EQ(texts(), (std::vector<std::string>{"0.0", "1.0", "2.0"}));
}

TEST_F(TableViewTest, ATapSelectsTheRowAndTellsTheDelegate) {
    EXPECT_TRUE(table_->tapRowAtIndexPath(at(2)));

    EXPECT_EQ(rows_->selected, (std::vector<NSIndexPath>{at(2)}));
    // The selection comes before the callback, so a delegate that reads or clears it there finds
    // the new row.
    EXPECT_EQ(rows_->selectedWhenTold, at(2));
    EXPECT_EQ(table_->indexPathForSelectedRow(), at(2));
    EXPECT_TRUE(table_->cellForRowAtIndexPath(at(2))->isSelected());
}

TEST_F(TableViewTest, ATapOnAnotherRowMovesTheSelection) {
    ASSERT_TRUE(table_->tapRowAtIndexPath(at(0)));

    ASSERT_TRUE(table_->tapRowAtIndexPath(at(1)));

    EXPECT_EQ(table_->indexPathForSelectedRow(), at(1));
    EXPECT_FALSE(table_->cellForRowAtIndexPath(at(0))->isSelected());
    EXPECT_TRUE(table_->cellForRowAtIndexPath(at(1))->isSelected());
}

TEST_F(TableViewTest, DeselectClearsOnlyTheSelectedRow) {
    ASSERT_TRUE(table_->tapRowAtIndexPath(at(0)));

    // Row 1 is not the selected one, so asking to deselect it must leave row 0 selected.
    table_->deselectRowAtIndexPath(at(1), true);
    EXPECT_EQ(table_->indexPathForSelectedRow(), at(0));

    table_->deselectRowAtIndexPath(at(0), true);
    EXPECT_EQ(table_->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table_->cellForRowAtIndexPath(at(0))->isSelected());
}

TEST_F(TableViewTest, ATapOnARowThatDoesNotExistSelectsNothing) {
    EXPECT_FALSE(table_->tapRowAtIndexPath(at(5)));
    EXPECT_TRUE(rows_->selected.empty());
}

TEST_F(TableViewTest, TheTableHoldsItsDataSourceAndDelegateWeakly) {
    // Has to come before the reset: the cells made here are what the later tap lands on.
    window_->layoutIfNeeded();
    std::weak_ptr<NumberedRows> watched = rows_;

    // Drops the last strong reference, so an expired `watched` shows that the table held none.
    rows_.reset();

    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(table_->delegate(), nullptr);
    // The tap still succeeds without a delegate, because the cells from the earlier layout are
    // still in place.
    EXPECT_TRUE(table_->tapRowAtIndexPath(at(0)));
    // After a reload with no data source left the table has no rows, so the old cells must go as
    // well.
    table_->reloadData();
    window_->layoutIfNeeded();
    EXPECT_TRUE(table_->visibleCells().empty());
}

TEST_F(TableViewTest, AViewAddedAboveTheTableTakesTheTapsItCovers) {
    window_->layoutIfNeeded();
    // Made after the layout pass so that its bounds cover the whole root view, and added last so
    // that it lies above the table.
    auto overlay = UIView::make(rootView()->bounds());
    rootView()->addSubview(overlay);

    EXPECT_FALSE(table_->tapRowAtIndexPath(at(0)));
    EXPECT_FALSE(table_->tapRowAtIndexPath(at(2)));
    EXPECT_TRUE(rows_->selected.empty());
    EXPECT_EQ(table_->indexPathForSelectedRow(), std::nullopt);

    overlay->removeFromSuperview();
    EXPECT_TRUE(table_->tapRowAtIndexPath(at(0)));
}

TEST_F(TableViewTest, AViewAboveOneRowLeavesTheOtherRowsTappable) {
    window_->layoutIfNeeded();
    // A frame in window coordinates, used as a frame inside the root view. The two agree as long
    // as the root view sits at the window's origin.
    const CGRect covered = table_->cellForRowAtIndexPath(at(0))->frameInWindow();
    rootView()->addSubview(UIView::make(covered));

    EXPECT_FALSE(table_->tapRowAtIndexPath(at(0)));
    EXPECT_TRUE(table_->tapRowAtIndexPath(at(1)));
}

TEST_F(TableViewTest, APresentedAlertTakesTheTapsOnTheTable) {
    // The table itself is unchanged; the alert above it is what keeps the tap from reaching the
    // row.
    root_->presentViewController(UIAlertController::alertControllerWithTitle(
                                     "Clear Cache?", "Sure?", UIAlertControllerStyleAlert),
                                 true, nullptr);

    EXPECT_FALSE(table_->tapRowAtIndexPath(at(0)));
    EXPECT_TRUE(rows_->selected.empty());
}

TEST(TableOutsideAWindowTest, ATableInNoWindowCannotBeTapped) {
    auto rows = std::make_shared<NumberedRows>(std::vector<int64_t>{1});
    auto table = UITableView::make(CGRectMake(0, 0, 390, 844), UITableViewStyleInsetGrouped);
    table->setDataSource(rows);
    table->setDelegate(rows);
    // Gives the table its layout first, so that the refused tap comes from the missing window and
    // not from a missing layout pass.
    table->layoutIfNeeded();

    EXPECT_FALSE(table->tapRowAtIndexPath(at(0)));
    EXPECT_TRUE(rows->selected.empty());
}

}  // namespace

}  // namespace kelvane
