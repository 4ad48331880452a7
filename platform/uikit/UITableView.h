#pragma once

// A table of rows in sections. The table asks its data source for its sections, rows and cells
// on its first layout pass and again after reloadData; reloadSections asks again at once for
// the sections named. Cells that leave the table go to a reuse queue per reuse identifier, from
// which the data source takes them back with dequeueReusableCellWithIdentifier. Every row is on
// screen: the table does not scroll.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

enum UITableViewStyle : int64_t {
    UITableViewStyleInsetGrouped = 2,
};

enum UITableViewRowAnimation : int64_t {
    UITableViewRowAnimationAutomatic = 100,
};

class UITableView : public UIView {
  public:
    UITableView(MadeByMake key, CGRect frame, UITableViewStyle style);
    // initWithFrame:style:
    static std::shared_ptr<UITableView> make(CGRect frame, UITableViewStyle style);

    UITableViewStyle style() const { return style_; }

    // Held weakly; a data source or delegate that is gone counts as none.
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
        dataSource_ = dataSource;
    }
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) { delegate_ = delegate; }

    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }

    // A cell from the reuse queue of `identifier`, or nullptr when the queue is empty.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(
        const std::string& identifier);

    // Drops every row and the selection; the next layout pass asks the data source again.
    void reloadData();
    // Asks the data source again, now, for the rows of each section named, and clears a
    // selection in them. The new cells are asked for before the old ones go to the reuse queue,
    // as while the platform animates the change. Sections the table does not have are skipped
    // with a message on standard error. Before the first load nothing needs asking.
    void reloadSections(const NSIndexSet& sections, UITableViewRowAnimation rowAnimation);

    // The cells on screen, in order of section and row.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;

    // A tap on the row: when it reaches the row's cell (see UIWindow::tapReaches), the row
    // becomes the selected one and the delegate is told. Gives whether the row was selected.
    [[nodiscard]] bool tapRowAtIndexPath(const NSIndexPath& indexPath);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selectedRow_; }

    // Loads the rows when needed and stacks them: a gap before each section, a fixed height per
    // row, inset from the sides.
    void layoutSubviews() override;
    // The visible cells as children.
    ScreenNode describe() const override;

  private:
    void loadRows();
    std::vector<std::shared_ptr<UITableViewCell>> rowsOfSection(UITableViewDataSource& source,
                                                                int64_t section);
    void recycle(const std::vector<std::shared_ptr<UITableViewCell>>& cells,
                 const std::vector<std::shared_ptr<UITableViewCell>>& kept);
    void placeRows();

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    bool showsVerticalScrollIndicator_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool needsReload_ = true;
    std::vector<std::vector<std::shared_ptr<UITableViewCell>>> sections_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reuseQueues_;
    std::optional<NSIndexPath> selectedRow_;
};

}  // namespace kelvane::inline platform
