#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertAction.h"
#include "tests/support/CaseName.h"
#include "tests/ui/SettingsScreenTest.h"

namespace kelvane {

namespace {

using Tree = std::map<std::string, std::string>;

// Notes, for every build of the "Clear Cache" row, whether the progress overlay was up.
class WatchedZemry : public Zemry {
  public:
    WatchedZemry() : Zemry(MadeByMake()) {}

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(
        const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) override {
        // Section 0 holds the "Clear Cache" row; builds of other rows are not noted.
        if (indexPath.section() == 0) {
            // Noted before the base class builds the cell, so the entry tells the state at the
            // moment the table asked for it.
            overlayUpAtBuild.push_back(view()->viewWithTag(kOverlayTag) != nullptr);
        }
        return Zemry::cellForRowAtIndexPath(tableView, indexPath);
    }

    std::vector<bool> overlayUpAtBuild;
};

// Two accounts, each with purgeable files and one file that has to stay, so that a purge that
// stops after the first account or deletes too much shows in the tree.
class ZemryCacheConfirmationTest : public SettingsScreenTest {
  protected:
    ZemryCacheConfirmationTest() {
        // The telegram-cloud files are the purgeable ones: 2,000,000 + 500,000 bytes in the first
        // account and 7,000,000 in the second. local-video.mp4 and notes.txt have to survive.
        firstDocument = data.addMedia("account-1", "telegram-cloud-document-1-1", 2'000'000);
        data.addMedia("account-1", "telegram-cloud-photo-size-1-2-y", 500'000);
        data.addMedia("account-1", "local-video.mp4", 1'000'000);
        secondDocument = data.addMedia("account-2", "telegram-cloud-document-2-1", 7'000'000);
        data.addMedia("account-2", "notes.txt", 10);
    }

    // What the purge leaves: every file but the purgeable ones.
    Tree afterPurge() const {
        // Keys are paths relative to the base path; a file's value carries its size in bytes, so a
        // truncated file would differ too. The folders are listed because the purge leaves them.
        return {{"account-1", "folder"},
                {"account-1/postbox", "folder"},
                {"account-1/postbox/media", "folder"},
                {"account-1/postbox/media/local-video.mp4", "file 1000000"},
                {"account-2", "folder"},
                {"account-2/postbox", "folder"},
                {"account-2/postbox/media", "folder"},
                {"account-2/postbox/media/notes.txt", "file 10"}};
    }

    std::string firstDocument;
    std::string secondDocument;
};

TEST_F(ZemryCacheConfirmationTest, SelectingClearCacheAsksForConfirmationWithTheRowDeselected) {
    open();
    ASSERT_TRUE(tapRow(0));

    std::shared_ptr<UIAlertController> alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Clear Cache?");
    EXPECT_EQ(alert->message(), "You sure about it, homie?");
    EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyleAlert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleCancel);
    EXPECT_EQ(alert->actions()[1]->title(), "OK");
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleDestructive);

    // The selection is checked both in the table and in what the window shows, as the two could
    // disagree.
    EXPECT_EQ(settings->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(screen().findText("Clear Cache")->hasState("selected"));
}

TEST_F(ZemryCacheConfirmationTest, CancelLeavesTheCacheAndTheRowsAsTheyWere) {
    open();
    // Waits for the first measurement to end; otherwise the size compared below could be the empty
    // text of a row that is still measuring.
    ASSERT_TRUE(waitUntil([](const ScreenNode& shown) { return !cacheSize(shown).empty(); }));
    const std::string size = cacheSize(screen());
    const Tree before = filetree::snapshot(data.basePath());

    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("Cancel"));
    // Gives a purge or a row rebuild that was started by mistake time to show before the checks.
    MainRunLoop::runFor(std::chrono::milliseconds(100));

    ScreenNode shown = screen();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(overlayIn(shown), nullptr);
    EXPECT_EQ(cacheSize(shown), size) << "the row is not rebuilt";
    EXPECT_EQ(filetree::snapshot(data.basePath()), before);
    EXPECT_EQ(files.manager().count(Call::Removal), 0);
}

TEST_F(ZemryCacheConfirmationTest, OkPurgesUnderTheOverlayThenRemovesItAndMeasuresAgain) {
    auto watched = std::make_shared<WatchedZemry>();
    // Set before the screen opens, so the worker cannot get past the first document unheld.
    std::shared_ptr<WorkerGate> firstRemoval = holdAt(Call::Removal, firstDocument);
    open(watched);
    ASSERT_TRUE(waitUntil([](const ScreenNode& shown) { return !cacheSize(shown).empty(); }));
    // The second document's removal will fail, which leaves its 7,000,000 bytes in place and shows
    // whether the purge carries on and still takes the overlay down.
    files.manager().fail(Call::Removal, secondDocument);

    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    ASSERT_TRUE(waitForArrival(*firstRemoval));

    // Held at the first removal: the overlay covers the view, and nothing is deleted yet.
    ScreenNode shown = screen();
    const ScreenNode* overlay = overlayIn(shown);
    ASSERT_NE(overlay, nullptr);
    // Both frames are in window coordinates, so they can be compared directly.
    EXPECT_EQ(overlay->frame, settings->view()->frameInWindow());
    EXPECT_EQ(overlay->background, "black alpha 0.6");
    ASSERT_EQ(overlay->children.size(), 1u);
    const ScreenNode& spinner = overlay->children[0];
    EXPECT_EQ(spinner.kind, "UIActivityIndicatorView");
    EXPECT_TRUE(spinner.hasState("large"));
    EXPECT_TRUE(spinner.hasState("animating"));
    EXPECT_EQ(CGRectGetMidX(spinner.frame), CGRectGetMidX(overlay->frame));
    EXPECT_EQ(CGRectGetMidY(spinner.frame), CGRectGetMidY(overlay->frame));
    EXPECT_TRUE(filetree::exists(firstDocument));

    // While the overlay is up, no second purge can be started.
    EXPECT_FALSE(tapRow(0));
    EXPECT_EQ(shownAlert(), nullptr);

    // From here the worker runs on; the overlay goes only once the main loop runs, which waitUntil
    // does.
    firstRemoval->open();
    ASSERT_TRUE(waitUntil([](const ScreenNode& now) { return overlayIn(now) == nullptr; }));
    // Read without running the main loop again, so that the new measurement has had no further
    // turn to replace the spinner with a size.
    EXPECT_TRUE(showsSpinner(screen())) << "the row is rebuilt and measures again";
    EXPECT_TRUE(waitUntil([](const ScreenNode& now) { return !cacheSize(now).empty(); }));

    Tree expected = afterPurge();
    // afterPurge() leaves this file out, but its removal was made to fail, so it is added back.
    expected["account-2/postbox/media/telegram-cloud-document-2-1"] = "file 7000000";
    EXPECT_EQ(filetree::snapshot(data.basePath()), expected)
        << "a failed removal stops nothing else";
    // One entry comes from opening the screen and one from the rebuild after the purge. A rebuild
    // under the overlay would give {false, true}, and a missing rebuild a single entry.
    EXPECT_EQ(watched->overlayUpAtBuild, (std::vector<bool>{false, false}))
        << "the overlay goes before the row is rebuilt";
}

// Out of memory on the purge's thread: the purge ends there, and the overlay goes all the same.
TEST_F(ZemryCacheConfirmationTest, APurgeThatRunsOutOfMemoryStillRemovesTheOverlay) {
    files.manager().before(Call::Removal, firstDocument, [] { throw std::bad_alloc(); });
    open();
    ASSERT_TRUE(waitUntil([](const ScreenNode& shown) { return !cacheSize(shown).empty(); }));
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    EXPECT_TRUE(waitUntil([](const ScreenNode& now) {
        return overlayIn(now) == nullptr && !cacheSize(now).empty();
    })) << "the overlay stays, or the row is not measured again";
    EXPECT_TRUE(filetree::exists(firstDocument));
}

TEST_F(ZemryCacheConfirmationTest, DismissingTheScreenDuringThePurgeStopsNothing) {
    std::shared_ptr<WorkerGate> firstRemoval = holdAt(Call::Removal, firstDocument);
    open();
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    ASSERT_TRUE(waitForArrival(*firstRemoval));

    root->dismissViewControllerAnimated(true, nullptr);
    // The test gives up its own references to the controller and its navigation controller, so
    // that only the screen's remaining work can keep it alive. The weak pointer is taken first,
    // while there is still something to observe.
    std::weak_ptr<Zemry> controller = settings;
    settings.reset();
    navigation.reset();
    firstRemoval->open();

    // The tree is compared only after the controller has gone, which is awaited as the sign that
    // the purge is over.
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return controller.expired(); }, kPatience));
    EXPECT_EQ(filetree::snapshot(data.basePath()), afterPurge());
}

struct NothingToDeleteCase {
    std::string name;
    std::function<void(const TelegramData&)> arrange;
    // Expected before the purge as well as after it, since nothing is deleted in between.
    std::string sizeAfter;
};

class ZemryNothingToDeleteTest : public SettingsScreenTest,
                                 public ::testing::WithParamInterface<NothingToDeleteCase> {};

TEST_P(ZemryNothingToDeleteTest, TheOverlayIsShownAndRemovedWhenThePurgeReturns) {
    GetParam().arrange(data);
    open();
    ASSERT_TRUE(waitForCacheSize(GetParam().sizeAfter));

    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    // Checked straight after the tap, before the main loop runs again and could take the overlay
    // down.
    EXPECT_NE(overlayIn(screen()), nullptr) << "the overlay is up at once";

    EXPECT_TRUE(waitUntil([](const ScreenNode& shown) { return overlayIn(shown) == nullptr; }));
    EXPECT_TRUE(waitForCacheSize(GetParam().sizeAfter));
    EXPECT_EQ(files.manager().count(Call::Removal), 0);
}

// An existing but empty data folder measures as "0 MB", while a missing one cannot be measured and
// shows "Failed!". In the last case the 1,000,000 bytes of a file that is not purgeable still
// count towards the size, as "1 MB".
INSTANTIATE_TEST_SUITE_P(
    Cases, ZemryNothingToDeleteTest,
    ::testing::Values(NothingToDeleteCase{"NoAccountFolders",
                                          [](const TelegramData& data) {
                                              filetree::makeFolder(data.basePath());
                                          },
                                          "0 MB"},
                      NothingToDeleteCase{"NoDataFolder", [](const TelegramData&) {}, "Failed!"},
                      NothingToDeleteCase{"NoPurgeableFile",
                                          [](const TelegramData& data) {
                                              data.addMedia("account-1", "local-video.mp4",
                                                            1'000'000);
                                          },
                                          "1 MB"}),
    CaseName());

}  // namespace

}  // namespace kelvane
