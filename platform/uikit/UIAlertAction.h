#pragma once

// A button of an alert: a title, a style and a handler that runs with the action once the
// alert has been dismissed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/objc/NSObject.h"
#include "platform/uikit/ScreenNode.h"

namespace kelvane::inline platform {

enum UIAlertActionStyle : int64_t {
    UIAlertActionStyleCancel = 1,
    UIAlertActionStyleDestructive = 2,
};

class UIAlertAction;
using UIAlertActionHandler = std::function<void(const std::shared_ptr<UIAlertAction>& action)>;

class UIAlertAction : public NSObject {
  public:
    // An empty `handler` stands for none.
    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title,
                                                          UIAlertActionStyle style,
                                                          UIAlertActionHandler handler);

    UIAlertAction(MadeByMake key, std::string title, UIAlertActionStyle style,
                  UIAlertActionHandler handler);

    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    const UIAlertActionHandler& handler() const { return handler_; }

    // The title, and the state "cancel" or "destructive" for those styles.
    ScreenNode describe() const;

  private:
    std::string title_;
    UIAlertActionStyle style_;
    UIAlertActionHandler handler_;
};

}  // namespace kelvane::inline platform
