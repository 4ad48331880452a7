#pragma once

// The settings screen: a table of three rows. "Clear Cache" shows the measured cache size and,
// once confirmed, clears the cache of every account under a progress overlay; "Max Cache Size"
// carries a button whose pull-down menu sets the cache limit; "Check Debug Logs" opens the
// diagnostic log. The controller is the table's data source and delegate, and offers the cache
// operations as its own methods. Used on the main thread; only the measuring and the clearing
// run on global queues, and their results come back through the main queue.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/CacheOperations.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kelvane {

// The tag of the progress overlay, by which the finishing step finds it again.
inline constexpr int64_t kOverlayTag = 9999;

class Zemry : public UIViewController,
              public UITableViewDataSource,
              public UITableViewDelegate,
              public CacheOperations {
  public:
    // Made only by make() and by subclasses (see MakeOnly): the table holds its data source and
    // delegate weakly, so a controller that no std::shared_ptr owns would give it none.
    explicit Zemry(MadeByMake key) : UIViewController(key) {}
    // new
    static std::shared_ptr<Zemry> make();

    // Sets the title and builds the table.
    void viewDidLoad() override;
    // Creates the table, makes this controller its delegate and data source, and pins it to the
    // edges of the view.
    void setupTableView();

    // One row in every section.
    int64_t numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView,
                                  int64_t section) override;
    // Three sections: "Clear Cache", "Max Cache Size", "Check Debug Logs".
    int64_t numberOfSectionsInTableView(const std::shared_ptr<UITableView>& tableView) override;
    // The row of the index path's section. Each build of the "Clear Cache" row shows a spinner
    // and starts its own size computation, whose label later replaces the spinner.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override;
    // Opens the confirmation or the log viewer, then deselects the row.
    void didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                 const NSIndexPath& indexPath) override;

    // Gives the limit button its pull-down menu of the ten cache limits, the stored one marked.
    // Picking one stores it and rebuilds the "Max Cache Size" row.
    void setCacheMenu(const std::shared_ptr<UIButton>& button);

    // Asks whether to clear the cache; "OK" clears it under a progress overlay.
    void showCacheConfirmation();

    // Pushes a read-only view of the diagnostic log.
    void showDebugLogs();

    // The size report in the row's words (cacheSizeText).
    std::string getTotalCacheString() const;

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

  private:
    // Only setupTableView gives the controller its table.
    void setTableView(std::shared_ptr<UITableView> tableView) { tableView_ = std::move(tableView); }

    // Gives the cell the row of `section`: its text, symbol and accessory.
    void buildRow(const std::shared_ptr<UITableViewCell>& cell, int64_t section);
    // Measures the cache on the global queue of high priority and puts the result, as a label,
    // in place of `spinner`, the accessory of `cell`, unless the cell has been rebuilt since.
    void showCacheSizeIn(const std::shared_ptr<UITableViewCell>& cell,
                         const std::shared_ptr<UIView>& spinner);
    // The limit button of the "Max Cache Size" row, titled with the current cache limit.
    std::shared_ptr<UIButton> makeLimitButton();
    // Covers the view with the progress overlay and clears the cache on the global queue of
    // default priority; then removes the overlay and rebuilds the "Clear Cache" row.
    void clearCacheUnderOverlay();
    // On the main queue, once the cache has been cleared: removes the overlay and rebuilds the
    // "Clear Cache" row.
    static void finishClearing(std::shared_ptr<Zemry> self);

    std::shared_ptr<UITableView> tableView_;
};

}  // namespace kelvane
