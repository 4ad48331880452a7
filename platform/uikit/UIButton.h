#pragma once

// A button with a title per control state. A button whose menu is its primary action opens the
// menu when tapped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/uikit/UIMenu.h"
#include "platform/uikit/UIView.h"

namespace kelvane::inline platform {

enum UIButtonType : int64_t {
    UIButtonTypeSystem = 1,
};

enum UIControlState : uint64_t {
    UIControlStateNormal = 0,
};

class UIButton : public UIView {
  public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType buttonType);

    UIButton(MadeByMake key, UIButtonType buttonType);

    UIButtonType buttonType() const { return buttonType_; }

    void setTitle(std::string title, UIControlState state);
    // The title for `state`, else the title for the normal state; empty if neither is set.
    std::string titleForState(UIControlState state) const;

    // Resizes the button to fit its normal title with some padding, keeping its origin.
    void sizeToFit();

    const std::shared_ptr<UIMenu>& menu() const { return menu_; }
    void setMenu(std::shared_ptr<UIMenu> menu) { menu_ = std::move(menu); }
    bool showsMenuAsPrimaryAction() const { return showsMenuAsPrimaryAction_; }
    void setShowsMenuAsPrimaryAction(bool shows) { showsMenuAsPrimaryAction_ = shows; }

    // A tap on the button: when it reaches the button (see UIWindow::tapReaches), a button whose
    // menu is its primary action opens the menu in its window. Gives whether the tap reached it.
    [[nodiscard]] bool tap();

    // The normal title, and the state "menu" when a tap opens a menu.
    ScreenNode describe() const override;

  private:
    UIButtonType buttonType_;
    std::map<UIControlState, std::string> titles_;
    std::shared_ptr<UIMenu> menu_;
    bool showsMenuAsPrimaryAction_ = false;
};

}  // namespace kelvane::inline platform
