#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIWindow.h"

namespace kelvane::inline platform {

namespace {

constexpr CGFloat kSectionGap = 36;
constexpr CGFloat kRowHeight = 44;
constexpr CGFloat kInsetGroupedMargin = 16;

}  // namespace

UITableView::UITableView(MadeByMake key, CGRect frame, UITableViewStyle style)
    : UIView(key, frame), style_(style) {}

std::shared_ptr<UITableView> UITableView::make(CGRect frame, UITableViewStyle style) {
    return std::make_shared<UITableView>(MadeByMake(), frame, style);
}

// Takes the cell queued last. It still has the texts, image and accessory of its former row, so
// the data source must set whatever the new row shows; the table itself clears only the selected
// state.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto queue = reuseQueues_.find(identifier);
    if (queue == reuseQueues_.end() || queue->second.empty()) {
        return nullptr;
    }
    std::shared_ptr<UITableViewCell> cell = std::move(queue->second.back());
    queue->second.pop_back();
    return cell;
}

// Only marks the table: the old rows and the selection stay readable until the next layout pass
// runs loadRows.
void UITableView::reloadData() {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    needsReload_ = true;
}

void UITableView::loadRows() {
    // Cleared first, so that a reloadData made by the data source during the load still counts for
    // the next layout pass. It stays cleared when there is no data source, so one set later is
    // asked only after reloadData.
    needsReload_ = false;
    selectedRow_.reset();
    // The old cells are queued before the data source is asked, so it can dequeue them for the new
    // rows.
    for (const auto& rows : std::exchange(sections_, {})) {
        recycle(rows, {});
    }
    std::shared_ptr<UITableViewDataSource> source = dataSource();
    if (source == nullptr) {
        return;
    }
    const int64_t count = source->numberOfSectionsInTableView(sharedSelf(*this));
    for (int64_t section = 0; section < count; ++section) {
        sections_.push_back(rowsOfSection(*source, section));
    }
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::rowsOfSection(
    UITableViewDataSource& source, int64_t section) {
    std::shared_ptr<UITableView> self = sharedSelf(*this);
    const int64_t count = source.numberOfRowsInSection(self, section);
    std::vector<std::shared_ptr<UITableViewCell>> rows;
    for (int64_t row = 0; row < count; ++row) {
        std::shared_ptr<UITableViewCell> cell =
            source.cellForRowAtIndexPath(self, NSIndexPath::indexPathForRow(row, section));
        if (cell == nullptr) {
            std::fprintf(stderr,
                         "UITableView: the data source gave no cell for row %lld of section "
                         "%lld\n",
                         static_cast<long long>(row), static_cast<long long>(section));
            std::abort();
        }
        // A dequeued cell may still be marked selected from its former row.
        cell->setSelected(false, false);
        addSubview(cell);
        rows.push_back(std::move(cell));
    }
    return rows;
}

void UITableView::recycle(const std::vector<std::shared_ptr<UITableViewCell>>& cells,
                          const std::vector<std::shared_ptr<UITableViewCell>>& kept) {
    for (const auto& cell : cells) {
        // The data source may have given a current cell again for the new rows; queueing it would
        // offer a cell in use to another row.
        if (std::find(kept.begin(), kept.end(), cell) != kept.end()) {
            continue;
        }
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty()) {
            reuseQueues_[cell->reuseIdentifier()].push_back(cell);
        }
    }
}

void UITableView::reloadSections(const NSIndexSet& sections,
                                 UITableViewRowAnimation /*rowAnimation*/) {
    dispatch_assert_queue_debug(dispatch_get_main_queue());
    std::shared_ptr<UITableViewDataSource> source = dataSource();
    // A pending load asks for all sections on the next layout pass anyway.
    if (needsReload_ || source == nullptr) {
        return;
    }
    for (const uint64_t section : sections) {
        if (section >= sections_.size()) {
            std::fprintf(stderr, "UITableView: cannot reload section %llu of a table with %zu\n",
                         static_cast<unsigned long long>(section), sections_.size());
            continue;
        }
        auto fresh = rowsOfSection(*source, static_cast<int64_t>(section));
        // The new rows are both stored and passed as the kept cells, so a cell found in the old
        // and the new rows stays in the table.
        recycle(std::exchange(sections_[section], fresh), fresh);
        if (selectedRow_ && static_cast<uint64_t>(selectedRow_->section()) == section) {
            selectedRow_.reset();
        }
    }
    // A changed row count moves the sections below: when section 0 grows from 2 rows to 3, the
    // first row of section 1 moves from 160 to 204.
    placeRows();
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (const auto& rows : sections_) {
        cells.insert(cells.end(), rows.begin(), rows.end());
    }
    return cells;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(
    const NSIndexPath& indexPath) const {
    const int64_t section = indexPath.section();
    const int64_t row = indexPath.row();
    if (section < 0 || row < 0 || static_cast<uint64_t>(section) >= sections_.size() ||
        static_cast<uint64_t>(row) >= sections_[section].size()) {
        return nullptr;
    }
    return sections_[section][row];
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const {
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        for (std::size_t row = 0; row < sections_[section].size(); ++row) {
            if (sections_[section][row].get() == &cell) {
                return NSIndexPath::indexPathForRow(static_cast<int64_t>(row),
                                                    static_cast<int64_t>(section));
            }
        }
    }
    return std::nullopt;
}

bool UITableView::tapRowAtIndexPath(const NSIndexPath& indexPath) {
    std::shared_ptr<UIWindow> shownIn = window();
    if (shownIn == nullptr) {
        return false;
    }
    // The layout pass may load the rows; find the cell only after it.
    shownIn->layoutIfNeeded();
    std::shared_ptr<UITableViewCell> cell = cellForRowAtIndexPath(indexPath);
    if (cell == nullptr || !shownIn->tapReaches(*cell)) {
        return false;
    }
    if (selectedRow_ && *selectedRow_ != indexPath) {
        if (std::shared_ptr<UITableViewCell> previous = cellForRowAtIndexPath(*selectedRow_)) {
            previous->setSelected(false, false);
        }
    }
    // Recorded before the delegate is told, so the delegate can call deselectRowAtIndexPath from
    // its callback. A tap on the row already selected tells the delegate again.
    selectedRow_ = indexPath;
    cell->setSelected(true, false);
    if (std::shared_ptr<UITableViewDelegate> told = delegate()) {
        told->didSelectRowAtIndexPath(sharedSelf(*this), indexPath);
    }
    return true;
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool /*animated*/) {
    // An empty selection differs from every path, so this also returns when nothing is selected.
    if (selectedRow_ != indexPath) {
        return;
    }
    selectedRow_.reset();
    if (std::shared_ptr<UITableViewCell> cell = cellForRowAtIndexPath(indexPath)) {
        cell->setSelected(false, false);
    }
}

void UITableView::layoutSubviews() {
    UIView::layoutSubviews();
    if (needsReload_) {
        loadRows();
    }
    placeRows();
}

// The gap comes before each section, the first included. In the inset style a table 390 wide gives
// its rows x 16 and width 358; two rows in section 0 lie at 36 and 80, and section 1 starts its
// rows at 124 + 36 = 160. A table narrower than 32 gets rows of width 0, not a negative one.
void UITableView::placeRows() {
    const CGFloat margin = style_ == UITableViewStyleInsetGrouped ? kInsetGroupedMargin : 0;
    const CGFloat width = std::max(0.0, bounds().size.width - 2 * margin);
    CGFloat top = 0;
    for (const auto& rows : sections_) {
        top += kSectionGap;
        for (const auto& cell : rows) {
            cell->setFrame(CGRectMake(margin, top, width, kRowHeight));
            top += kRowHeight;
        }
    }
}

ScreenNode UITableView::describe() const {
    ScreenNode node = UIView::describe();
    node.kind = "UITableView";
    // The base class lists subviews in the order they were added, which can differ from row order
    // once a single section was reloaded.
    node.children.clear();
    for (const auto& cell : visibleCells()) {
        node.children.push_back(cell->describe());
    }
    return node;
}

}  // namespace kelvane::inline platform
