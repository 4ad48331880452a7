#pragma once

// What a table asks its data source for: how many sections and rows it has, and the cell of a
// row. The table holds its data source weakly.

#include <cstdint>
#include <memory>

#include "platform/uikit/NSIndexPath.h"

namespace kelvane::inline platform {

class UITableView;
class UITableViewCell;

class UITableViewDataSource {
  public:
    virtual ~UITableViewDataSource() = default;

    // One section unless the data source says otherwise.
    virtual int64_t numberOfSectionsInTableView(const std::shared_ptr<UITableView>& /*tableView*/) {
        return 1;
    }
    virtual int64_t numberOfRowsInSection(const std::shared_ptr<UITableView>& tableView,
                                          int64_t section) = 0;
    // Never nullptr: a table given no cell stops the process, as the platform does.
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) = 0;
};

}  // namespace kelvane::inline platform
