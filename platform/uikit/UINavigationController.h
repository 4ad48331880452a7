#pragma once

// A container that shows the top controller of a stack of controllers, with the top one's title
// in its navigation bar and a way back to the one below. Push and pop take effect at once.

#include <memory>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace kelvane::inline platform {

class UINavigationController : public UIViewController {
  public:
    explicit UINavigationController(MadeByMake key) : UIViewController(key) {}
    // initWithRootViewController:
    static std::shared_ptr<UINavigationController> make(
        std::shared_ptr<UIViewController> rootViewController);

    // Shows `viewController` on top. Refused, with a message on standard error, when it is
    // already shown elsewhere (in a stack, presented, or in a view tree).
    void pushViewController(std::shared_ptr<UIViewController> viewController, bool animated);
    // Goes back: removes the top controller and gives it; the root controller is never removed
    // (gives nullptr).
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const {
        return viewControllers_;
    }
    std::shared_ptr<UIViewController> topViewController() const;

    // Keeps the top controller's view filling the navigation controller's view.
    void viewWillLayoutSubviews() override;
    // The top controller's title (the navigation bar), the title of the one below it as the
    // back title (state "back" when there is one), and the top controller's view.
    ScreenNode describe() override;

  protected:
    void loadView() override;

  private:
    void showTop();

    std::vector<std::shared_ptr<UIViewController>> viewControllers_;
};

}  // namespace kelvane::inline platform
