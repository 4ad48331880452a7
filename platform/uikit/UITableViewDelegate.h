#pragma once

// What a table tells its delegate. The table holds its delegate weakly.

#include <memory>

#include "platform/uikit/NSIndexPath.h"

namespace kelvane::inline platform {

class UITableView;

class UITableViewDelegate {
  public:
    virtual ~UITableViewDelegate() = default;

    // The user selected the row; it stays selected until it is deselected.
    virtual void didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& /*tableView*/,
                                         const NSIndexPath& /*indexPath*/) {}
};

}  // namespace kelvane::inline platform
