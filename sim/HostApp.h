#pragma once

// The stand-in app: a main window with a plain root view controller, made key at launch on the
// main run loop. It draws nothing itself; the terminal front end and the script runner show and
// drive its window.

#include <memory>

#include "platform/uikit/CGGeometry.h"

namespace kelvane {

inline namespace platform {
class UIWindow;
}  // namespace platform

class HostApp {
  public:
    // Launches on the main run loop and runs it until the window is key (for a few seconds at
    // most). Gives whether it became key.
    bool launch(CGSize size);

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    // Gives the window, and every controller's view it shows, the new size; false when it had
    // that size already.
    bool resize(CGSize size);

  private:
    std::shared_ptr<UIWindow> window_;
};

}  // namespace kelvane
