#include "bench/SettingsScreen.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIAlertController.h"

namespace kelvane {

namespace {

// Must match the table's layout in Zemry: the tap goes to row 0 of this section by position, not
// by its text.
constexpr int64_t kClearCacheSection = 0;

// Whether the "Clear Cache" row's one accessory is a label, the measured size, not a spinner.
bool showsCacheSize(const ScreenNode& shown) {
    // A missing row counts as not measured yet, so the wait goes on.
    const ScreenNode* cell = shown.findText("Clear Cache");
    return cell != nullptr && cell->kind == "UITableViewCell" && cell->children.size() == 1 &&
           cell->children[0].kind == "UILabel";
}

}  // namespace

SettingsScreen::SettingsScreen()
    : window_(UIWindow::make(CGRectMake(0, 0, 390, 844))),
      root_(UIViewController::make()),
      settings_(Zemry::make()),
      navigation_(UINavigationController::make(settings_)) {
    window_->setRootViewController(root_);
    window_->makeKeyWindow();
    root_->presentViewController(navigation_, true, nullptr);
}

SettingsScreen::~SettingsScreen() {
    root_->dismissViewControllerAnimated(false, nullptr);
}

bool SettingsScreen::waitForCacheSize(std::chrono::milliseconds timeout) {
    // The screen is described anew at each check.
    return MainRunLoop::runUntil([this] { return showsCacheSize(window_->describeScreen()); },
                                 timeout);
}

bool SettingsScreen::confirmClearCache() {
    if (!settings_->tableView()->tapRowAtIndexPath(
            NSIndexPath::indexPathForRow(0, kClearCacheSection))) {
        return false;
    }
    // Looked up right after the tap, so the alert has to be presented during it; otherwise the
    // result is false.
    auto alert =
        std::dynamic_pointer_cast<UIAlertController>(navigation_->presentedViewController());
    if (alert == nullptr) {
        return false;
    }
    // The button is found by title, so the order of the actions does not matter.
    for (const auto& action : alert->actions()) {
        if (action->title() == "OK") {
            return alert->tapAction(action);
        }
    }
    return false;
}

bool SettingsScreen::showsOverlay() const {
    return settings_->view()->viewWithTag(kOverlayTag) != nullptr;
}

}  // namespace kelvane
