#pragma once

// An item of a menu: a title, an optional image and identifier, a state shown as a mark, and a
// handler that runs with the item when the user picks it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/objc/NSObject.h"
#include "platform/uikit/NSNumber.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIImage.h"

namespace kelvane::inline platform {

enum UIMenuElementState : int64_t {
    UIMenuElementStateOff = 0,
    UIMenuElementStateOn = 1,
};

class UIAction;
using UIActionHandler = std::function<void(const std::shared_ptr<UIAction>& action)>;

class UIAction : public NSObject {
  public:
    // An empty `identifier` stands for none.
    static std::shared_ptr<UIAction> actionWithTitle(std::string title,
                                                     std::shared_ptr<UIImage> image,
                                                     std::string identifier,
                                                     UIActionHandler handler);

    UIAction(MadeByMake key, std::string title, std::shared_ptr<UIImage> image,
             std::string identifier, UIActionHandler handler);

    const std::string& title() const { return title_; }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    const std::string& identifier() const { return identifier_; }
    const UIActionHandler& handler() const { return handler_; }

    UIMenuElementState state() const { return state_; }
    void setState(UIMenuElementState state) { state_ = state; }

    // Key-value coding: the key "state" sets the state from the number's integer value. Any other
    // key stops the process with a message, as the platform does for an unknown key.
    void setValue(const NSNumber& value, const std::string& key);

    // The title, the image name and the state "on" when marked.
    ScreenNode describe() const;

  private:
    std::string title_;
    std::shared_ptr<UIImage> image_;
    std::string identifier_;
    UIActionHandler handler_;
    UIMenuElementState state_ = UIMenuElementStateOff;
};

}  // namespace kelvane::inline platform
