#pragma once

// A menu: a title and its items in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIAction.h"

namespace kelvane::inline platform {

class UIMenu : public NSObject {
  public:
    static std::shared_ptr<UIMenu> menuWithTitle(std::string title,
                                                 std::vector<std::shared_ptr<UIAction>> children);

    UIMenu(MadeByMake key, std::string title, std::vector<std::shared_ptr<UIAction>> children);

    const std::string& title() const { return title_; }
    const std::vector<std::shared_ptr<UIAction>>& children() const { return children_; }

    // The title, with the items as children.
    ScreenNode describe() const;

  private:
    std::string title_;
    std::vector<std::shared_ptr<UIAction>> children_;
};

}  // namespace kelvane::inline platform
