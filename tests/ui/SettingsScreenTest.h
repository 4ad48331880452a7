#pragma once

// A fixture that opens the settings screen as the settings gesture does, over a sandbox with a
// real telegram-data folder, and drives it as a user would: it taps rows, buttons, menu items
// and alert actions, and reads what the window shows, running the main loop until the expected
// state appears. File calls go through a fault-injecting manager, so a test can hold background
// work at a chosen call. At the end the screen is dismissed, and the test fails unless the
// controller is released once its background work has finished.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/ScreenNode.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIMenu.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/FaultInjectingFileManager.h"
#include "tests/support/FileTree.h"
#include "tests/support/LogSandboxTest.h"
#include "tests/support/TelegramData.h"
#include "tests/ui/WorkerGate.h"
#include "ui/Zemry.h"

namespace kelvane {

class SettingsScreenTest : public LogSandboxTest {
  protected:
    using Call = FaultInjectingFileManager::Call;

    static constexpr std::chrono::seconds kPatience{10};

    SettingsScreenTest() : data(inHome("Documents/telegram-data")) {
        filetree::makeFolder(inHome("Documents"));
        window->setRootViewController(root);
        window->makeKeyWindow();
    }

    void TearDown() override {
        for (const auto& gate : gates_) {
            gate->open();
        }
        std::weak_ptr<Zemry> controller = settings;
        root->dismissViewControllerAnimated(false, nullptr);
        settings.reset();
        navigation.reset();
        EXPECT_TRUE(MainRunLoop::runUntil([&] { return controller.expired(); }, kPatience))
            << "the settings screen is still alive after its background work";
    }

    // Presents `controller` in a navigation controller from the window's root controller.
    void open(std::shared_ptr<Zemry> controller = Zemry::make()) {
        settings = std::move(controller);
        navigation = UINavigationController::make(settings);
        root->presentViewController(navigation, true, nullptr);
    }

    ScreenNode screen() { return window->describeScreen(); }

    // Runs the main loop until `shows` holds for what the window shows, at most kPatience.
    bool waitUntil(const std::function<bool(const ScreenNode&)>& shows) {
        return MainRunLoop::runUntil([&] { return shows(screen()); }, kPatience);
    }

    // The one accessory view of the row titled `row`, or nullptr.
    static const ScreenNode* accessoryOf(const ScreenNode& shown, std::string_view row) {
        const ScreenNode* cell = shown.findText(row);
        if (cell == nullptr || cell->kind != "UITableViewCell" || cell->children.size() != 1) {
            return nullptr;
        }
        return &cell->children[0];
    }

    static bool showsSpinner(const ScreenNode& shown) {
        const ScreenNode* accessory = accessoryOf(shown, "Clear Cache");
        return accessory != nullptr && accessory->kind == "UIActivityIndicatorView" &&
               accessory->hasState("animating");
    }

    // What the "Clear Cache" row's label shows; empty while there is no label.
    static std::string cacheSize(const ScreenNode& shown) {
        const ScreenNode* accessory = accessoryOf(shown, "Clear Cache");
        return accessory != nullptr && accessory->kind == "UILabel" ? accessory->text : "";
    }

    bool waitForCacheSize(const std::string& size) {
        return waitUntil([&](const ScreenNode& shown) { return cacheSize(shown) == size; });
    }

    // A tap on the row of `section`; whether it reached the row.
    bool tapRow(int64_t section) {
        return settings->tableView()->tapRowAtIndexPath(NSIndexPath::indexPathForRow(0, section));
    }

    std::shared_ptr<UIButton> limitButton() {
        const ScreenNode shown = screen();
        const ScreenNode* accessory = accessoryOf(shown, "Max Cache Size");
        if (accessory == nullptr) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<UIButton>(accessory->object.lock());
    }

    // Taps the limit button; the menu it opened, or nullptr.
    std::shared_ptr<UIMenu> openLimitMenu() {
        std::shared_ptr<UIButton> button = limitButton();
        if (button == nullptr || !button->tap()) {
            return nullptr;
        }
        return window->openMenu();
    }

    std::shared_ptr<UIAlertController> shownAlert() const {
        return std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    }

    // Taps the shown alert's action titled `title`; whether it reached the action.
    bool tapAlertAction(const std::string& title) {
        std::shared_ptr<UIAlertController> alert = shownAlert();
        if (alert == nullptr) {
            return false;
        }
        for (const auto& action : alert->actions()) {
            if (action->title() == title) {
                return alert->tapAction(action);
            }
        }
        return false;
    }

    // The progress overlay as the window shows it, or nullptr.
    static const ScreenNode* overlayIn(const ScreenNode& shown) {
        return findTag(shown, kOverlayTag);
    }

    // Holds the first background thread that makes `call` on `path` until the gate opens; the
    // fixture opens it at the end of the test.
    std::shared_ptr<WorkerGate> holdAt(Call call, const std::string& path) {
        auto gate = std::make_shared<WorkerGate>();
        gates_.push_back(gate);
        files.manager().before(call, path, [gate] { gate->pass(); });
        return gate;
    }

    bool waitForArrival(const WorkerGate& gate) {
        return MainRunLoop::runUntil([&] { return gate.arrivals() > 0; }, kPatience);
    }

    ScopedFaultInjection files;
    TelegramData data;
    std::shared_ptr<UIWindow> window = UIWindow::make(CGRectMake(0, 0, 390, 844));
    std::shared_ptr<UIViewController> root = UIViewController::make();
    std::shared_ptr<Zemry> settings;
    std::shared_ptr<UINavigationController> navigation;

  private:
    static const ScreenNode* findTag(const ScreenNode& node, int64_t tag) {
        if (node.tag == tag) {
            return &node;
        }
        for (const ScreenNode& child : node.children) {
            if (const ScreenNode* found = findTag(child, tag)) {
                return found;
            }
        }
        return nullptr;
    }

    std::vector<std::shared_ptr<WorkerGate>> gates_;
};

}  // namespace kelvane
