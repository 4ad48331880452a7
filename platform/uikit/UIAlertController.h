#pragma once

// An alert: a title, a message and its actions, presented over the screen. Its view covers the
// whole window, so nothing below it can be tapped while it is shown.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIViewController.h"

namespace kelvane::inline platform {

enum UIAlertControllerStyle : int64_t {
    UIAlertControllerStyleAlert = 1,
};

class UIAlertController : public UIViewController {
  public:
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(
        std::string title, std::string message, UIAlertControllerStyle preferredStyle);

    UIAlertController(MadeByMake key, std::string title, std::string message,
                      UIAlertControllerStyle preferredStyle);

    const std::string& message() const { return message_; }
    UIAlertControllerStyle preferredStyle() const { return preferredStyle_; }

    void addAction(std::shared_ptr<UIAlertAction> action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }

    // A tap on one of the alert's actions while the alert is shown and nothing lies above it:
    // the alert is dismissed, then the action's handler runs with the action. Gives whether the
    // tap reached the action.
    [[nodiscard]] bool tapAction(std::shared_ptr<UIAlertAction> action);

    // The title, the message as detail, and the actions as children.
    ScreenNode describe() override;

  private:
    std::string message_;
    UIAlertControllerStyle preferredStyle_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
};

}  // namespace kelvane::inline platform
