#include "ui/Zemry.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/NSIndexSet.h"
#include "tests/support/CaseName.h"
#include "tests/ui/SettingsScreenTest.h"

namespace kelvane {

namespace {

class ZemryTest : public SettingsScreenTest {
  protected:
    ZemryTest() {
        // 3 MB in the first account: what the size report shows.
        firstMedia = data.addMedia("account-1", "telegram-cloud-document-1-1", 2'000'000);
        // A clear leaves this file in place and removes the 2'000'000-byte one, so the row goes
        // from 3 MB to 1 MB. Tests that purge rely on that difference to tell the new size from
        // the old.
        data.addMedia("account-1", "local-video.mp4", 1'000'000);
    }

    std::string firstMedia;
};

// Only make() makes a controller, so none is ever without an owner to hand its table.
static_assert(!std::is_default_constructible_v<Zemry>);

TEST_F(ZemryTest, ShowsThreeRowsUnderItsTitleAndTheMeasuredSizeReplacesTheSpinner) {
    open();
    // The snapshot is taken before anything waits for the size, so the spinner check further down
    // still reads this first state.
    ScreenNode shown = screen();

    // Child 0 is the root controller and child 1 the one presented over it; after a dismissal only
    // child 0 is left.
    const ScreenNode& presented = shown.children.at(1);
    EXPECT_EQ(presented.kind, "UINavigationController");
    EXPECT_EQ(presented.text, "Kelvane");
    const ScreenNode* table = presented.findKind("UITableView");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frame, window->bounds()) << "the table fills the screen";
    EXPECT_EQ(settings->tableView()->style(), UITableViewStyleInsetGrouped);

    struct Row {
        std::string text;
        std::string image;
        std::string tint;
    };
    const std::vector<Row> rows = {{"Clear Cache", "trash", "red"},
                                   {"Max Cache Size", "gear", "label"},
                                   {"Check Debug Logs", "text.magnifyingglass", "label"}};
    // Fatal on a mismatch, because the loop below indexes the cells by the expected row number.
    ASSERT_EQ(table->children.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ScreenNode& cell = table->children[i];
        EXPECT_EQ(cell.text, rows[i].text);
        EXPECT_EQ(cell.image, rows[i].image) << cell.text;
        EXPECT_EQ(cell.tint, rows[i].tint) << cell.text;
        EXPECT_EQ(cell.detail, "") << cell.text;
    }
    EXPECT_TRUE(showsSpinner(shown)) << "the size is measured in the background";
    EXPECT_EQ(accessoryOf(shown, "Max Cache Size")->kind, "UIButton");
    EXPECT_TRUE(table->children[2].hasState("disclosure"));
    EXPECT_TRUE(table->children[2].children.empty());

    EXPECT_TRUE(waitForCacheSize("3 MB"));
}

struct CacheSizeCase {
    std::string name;
    // Runs before the screen is opened and fills the data folder, or leaves it missing.
    std::function<void(const TelegramData&)> arrange;
    std::string shown;
};

// Built on the base fixture and not on ZemryTest, whose constructor would already have added 3 MB.
class ZemryCacheSizeTest : public SettingsScreenTest,
                           public ::testing::WithParamInterface<CacheSizeCase> {};

TEST_P(ZemryCacheSizeTest, TheRowShowsWhatTheSizeReportGives) {
    GetParam().arrange(data);
    open();
    EXPECT_TRUE(waitForCacheSize(GetParam().shown)) << "shows " << cacheSize(screen());
}

// Sizes use decimal units: 1'500'000 bytes give 1.5 MB. The three cases without media differ on
// purpose: an empty media folder, a data folder with no account and a missing data folder each
// have their own text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZemryCacheSizeTest,
    ::testing::Values(
        CacheSizeCase{"FirstAccount",
                      [](const TelegramData& data) {
                          data.addMedia("account-1", "telegram-cloud-photo-size-1-1-y", 1'500'000);
                      },
                      "1.5 MB"},
        CacheSizeCase{"EmptyMediaFolder",
                      [](const TelegramData& data) { data.addAccount("account-1"); }, "Zero KB"},
        CacheSizeCase{"NoAccount",
                      [](const TelegramData& data) { filetree::makeFolder(data.basePath()); },
                      "0 MB"},
        CacheSizeCase{"NoDataFolder", [](const TelegramData&) {}, "Failed!"}),
    CaseName());

TEST_F(ZemryTest, TheMainThreadNeverTouchesTheFileSystemToMeasureOrClear) {
    open();
    ASSERT_TRUE(waitForCacheSize("3 MB"));
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    // Both conditions are tested on one snapshot: the overlay must be gone and the new size shown
    // at the same moment.
    ASSERT_TRUE(waitUntil([](const ScreenNode& shown) {
        return overlayIn(shown) == nullptr && cacheSize(shown) == "1 MB";
    }));

    EXPECT_FALSE(filetree::exists(firstMedia));
    // Shows that the file manager did record the removal, so the empty list of main-thread paths
    // below means something.
    EXPECT_GT(files.manager().count(Call::Removal), 0);
    EXPECT_EQ(files.manager().pathsUsedOnMainThread(), std::vector<std::string>{});
}

// Out of memory on the size report's thread: the report fails like any other, the screen and the
// process go on, and the next build of the row measures again.
TEST_F(ZemryTest, ASizeReportThatRunsOutOfMemoryShowsAFailure) {
    files.manager().before(Call::Attributes, firstMedia, [] { throw std::bad_alloc(); });
    open();
    EXPECT_TRUE(waitForCacheSize("Failed!"));
    files.manager().before(Call::Attributes, firstMedia, [] {});
    settings->tableView()->reloadSections(NSIndexSet::indexSetWithIndex(0),
                                          UITableViewRowAnimationAutomatic);
    EXPECT_TRUE(waitForCacheSize("3 MB"));
}

TEST_F(ZemryTest, SelectingMaxCacheSizeOpensNothingAndDeselectsTheRow) {
    open();
    ASSERT_TRUE(waitForCacheSize("3 MB"));

    ASSERT_TRUE(tapRow(1));

    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(window->openMenu(), nullptr);
    EXPECT_EQ(settings->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(screen().findText("Max Cache Size")->hasState("selected"));
}

// Each build of the "Clear Cache" row shows a spinner until its own label arrives. Here the
// first build's size report is held while the purge rebuilds the row and a pick of a limit
// rebuilds the limit row, which then reuses the first build's cell.
TEST_F(ZemryTest, ASizeThatArrivesAfterItsRowWasRebuiltChangesNothing) {
    // The gate has to be in place before open(), or the worker could read the file's attributes
    // before it is held.
    std::shared_ptr<WorkerGate> firstReport = holdAt(Call::Attributes, firstMedia);
    open();
    ASSERT_TRUE(waitForArrival(*firstReport));

    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(tapAlertAction("OK"));
    ASSERT_TRUE(waitForCacheSize("1 MB")) << "the rebuilt row shows its own size";

    std::shared_ptr<UIMenu> menu = openLimitMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(window->chooseMenuAction(menu->children().at(1)));
    ASSERT_EQ(limitButton()->titleForState(UIControlStateNormal), "209.7 MB \u25BE");

    // The held report holds the controller until its size has reached the main thread; nothing
    // else runs in the background now.
    const long heldByReport = settings.use_count();
    firstReport->open();
    ASSERT_TRUE(
        MainRunLoop::runUntil([&] { return settings.use_count() == heldByReport - 1; }, kPatience));

    ScreenNode shown = screen();
    EXPECT_EQ(cacheSize(shown), "1 MB");
    const ScreenNode* limit = accessoryOf(shown, "Max Cache Size");
    ASSERT_NE(limit, nullptr);
    // The kind is checked as well as the text, since a late size written to the reused cell would
    // put something else in the button's place.
    EXPECT_EQ(limit->kind, "UIButton");
    EXPECT_EQ(limit->text, "209.7 MB \u25BE");
}

TEST_F(ZemryTest, ASizeThatArrivesAfterTheScreenWasDismissedFailsNothing) {
    std::shared_ptr<WorkerGate> report = holdAt(Call::Attributes, firstMedia);
    open();
    ASSERT_TRUE(waitForArrival(*report));

    root->dismissViewControllerAnimated(true, nullptr);
    // Watches without owning. The test then gives up its own references, so the controller's
    // remaining lifetime depends on the held report.
    std::weak_ptr<Zemry> controller = settings;
    settings.reset();
    navigation.reset();
    ASSERT_FALSE(controller.expired()) << "the size computation holds the controller";
    report->open();

    // Expiry means that the report has finished and released the controller, so the screen is
    // inspected only after the late size was handled.
    EXPECT_TRUE(MainRunLoop::runUntil([&] { return controller.expired(); }, kPatience));
    ScreenNode shown = screen();
    ASSERT_EQ(shown.children.size(), 1u) << "only the root controller is shown";
    EXPECT_EQ(shown.findText("Clear Cache"), nullptr);
}

}  // namespace

}  // namespace kelvane
