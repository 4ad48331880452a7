#pragma once

// The settings screen in a window, opened as the settings gesture opens it (a new Zemry in a
// navigation controller, presented from the window's root view controller) and driven as a user
// drives it. Main thread only.

#include <chrono>
#include <memory>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/Zemry.h"

namespace kelvane {

class SettingsScreen {
  public:
    SettingsScreen();
    // Dismisses the screen.
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // Runs the main loop until the "Clear Cache" row shows a measured size, at most `timeout`.
    bool waitForCacheSize(std::chrono::milliseconds timeout);

    // Taps "Clear Cache", then "OK" in the confirmation; whether both taps reached.
    bool confirmClearCache();

    // Whether the progress overlay covers the settings view.
    bool showsOverlay() const;

  private:
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIViewController> root_;
    std::shared_ptr<Zemry> settings_;
    std::shared_ptr<UINavigationController> navigation_;
};

}  // namespace kelvane
