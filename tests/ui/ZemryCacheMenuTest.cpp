#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAction.h"
#include "tests/support/CaseName.h"
#include "tests/support/Subprocess.h"
#include "tests/ui/SettingsScreenTest.h"

namespace kelvane {

using namespace std::chrono_literals;

namespace {

const std::vector<std::string> kMenuTitles = {"104.9 MB", "209.7 MB", "314.6 MB", "419.4 MB",
                                              "524.3 MB", "629.1 MB", "734 MB",   "838.9 MB",
                                              "943.7 MB", "1.07 GB"};

// A missing key reads as 0, the same as a stored zero.
int64_t storedLimit() {
    return NSUserDefaults::standardUserDefaults()->integerForKey("maxCacheLimit");
}

std::vector<std::string> titlesOf(const UIMenu& menu) {
    std::vector<std::string> titles;
    for (const auto& item : menu.children()) {
        titles.push_back(item->title());
    }
    return titles;
}

// The positions of the marked items.
std::vector<size_t> markedIn(const UIMenu& menu) {
    // Collects every marked position instead of stopping at the first, so that a second mark would
    // fail the comparison.
    std::vector<size_t> marked;
    for (size_t i = 0; i < menu.children().size(); ++i) {
        if (menu.children()[i]->state() == UIMenuElementStateOn) {
            marked.push_back(i);
        }
    }
    return marked;
}

class ZemryCacheMenuTest : public SettingsScreenTest {
  protected:
    ZemryCacheMenuTest() { data.addAccount("account-1"); }
};

struct StoredLimitCase {
    std::string name;
    // Without a value the key is left unset, which is a different case from a stored 0.
    std::optional<int64_t> stored;
    std::string buttonTitle;
    std::vector<size_t> marked;
};

class ZemryStoredLimitTest : public ZemryCacheMenuTest,
                             public ::testing::WithParamInterface<StoredLimitCase> {};

TEST_P(ZemryStoredLimitTest, TheButtonShowsTheLimitAndTheMenuMarksOnlyAnEqualItem) {
    // Has to come before open(), as the button's title is checked without any later rebuild of the
    // row.
    if (GetParam().stored) {
        NSUserDefaults::standardUserDefaults()->setInteger(*GetParam().stored, "maxCacheLimit");
    }
    open();

    std::shared_ptr<UIButton> button = limitButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->buttonType(), UIButtonTypeSystem);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), GetParam().buttonTitle);
    EXPECT_TRUE(button->showsMenuAsPrimaryAction());

    std::shared_ptr<UIMenu> menu = openLimitMenu();
    ASSERT_NE(menu, nullptr) << "a tap on the button opens its menu";
    EXPECT_EQ(menu->title(), "Select a Cache Limit");
    EXPECT_EQ(titlesOf(*menu), kMenuTitles);
    EXPECT_EQ(markedIn(*menu), GetParam().marked);
    for (const auto& item : menu->children()) {
        EXPECT_EQ(item->image(), nullptr);
        EXPECT_EQ(item->identifier(), "");
    }
}

// Nothing stored and 0 both show the default of 104.9 MB but mark no item, whereas a stored
// 104857600 gives the same title with item 0 marked. The mark thus follows the stored value and
// not the title. 100000000 equals no item, so it is shown as it is, unmarked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZemryStoredLimitTest,
    ::testing::Values(StoredLimitCase{"NothingStored", std::nullopt, "104.9 MB \u25BE", {}},
                      StoredLimitCase{"ZeroStored", 0, "104.9 MB \u25BE", {}},
                      StoredLimitCase{"FirstItemStored", 104857600, "104.9 MB \u25BE", {0}},
                      StoredLimitCase{"ThirdItemStored", 314572800, "314.6 MB \u25BE", {2}},
                      StoredLimitCase{"LastItemStored", 1073741824, "1.07 GB \u25BE", {9}},
                      StoredLimitCase{"ValueNotInTheMenu", 100000000, "100 MB \u25BE", {}}),
    CaseName());

struct PickCase {
    std::string name;
    size_t item;
    int64_t stored;
    std::string buttonTitle;
};

class ZemryPickLimitTest : public ZemryCacheMenuTest,
                           public ::testing::WithParamInterface<PickCase> {};

TEST_P(ZemryPickLimitTest, PickingAnItemStoresItAndRebuildsTheRowWithItMarked) {
    // 314572800 is the item at position 2, so the case that picks position 2 chooses the current
    // limit again and still expects a rebuilt row.
    NSUserDefaults::standardUserDefaults()->setInteger(314572800, "maxCacheLimit");
    open();
    // Holding the old button keeps its address from being reused, so the comparison with the new
    // one below is sound.
    std::shared_ptr<UIButton> before = limitButton();
    std::shared_ptr<UIMenu> menu = openLimitMenu();
    ASSERT_NE(menu, nullptr);

    ASSERT_TRUE(window->chooseMenuAction(menu->children().at(GetParam().item)));

    EXPECT_EQ(storedLimit(), GetParam().stored);
    std::shared_ptr<UIButton> after = limitButton();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the row is rebuilt with a new button";
    EXPECT_EQ(after->titleForState(UIControlStateNormal), GetParam().buttonTitle);
    std::shared_ptr<UIMenu> reopened = openLimitMenu();
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, menu);
    // Exactly one mark is allowed: the old one at position 2 has to go when another item is
    // picked.
    EXPECT_EQ(markedIn(*reopened), std::vector<size_t>{GetParam().item});
}

INSTANTIATE_TEST_SUITE_P(Cases, ZemryPickLimitTest,
                         ::testing::Values(PickCase{"First", 0, 104857600, "104.9 MB \u25BE"},
                                           PickCase{"TheMarkedOneAgain", 2, 314572800,
                                                    "314.6 MB \u25BE"},
                                           PickCase{"Last", 9, 1073741824, "1.07 GB \u25BE"}),
                         CaseName());

// The next process that loads the tweak reads the picked limit back, and its automatic purge
// applies it: 150 MB of media stays under 200 MiB, although it is over the default 100 MiB.
TEST_F(ZemryCacheMenuTest, APickedLimitIsAppliedByTheAutomaticPurgeOfTheNextProcess) {
    // The next process is the tweak host, whose user defaults are named after it.
    HostProcessDescription nextHost;
    // The same home folder and the host's own identifier make the limit picked here land in the
    // defaults that the host will read.
    nextHost.homeFolder = home();
    nextHost.bundleIdentifier = "tweak_host";
    describeHost(nextHost);
    // 250,000,000 bytes is over the picked limit of 209,715,200, so the loss of that file proves
    // that the purge ran. Without it, the survival of the 150,000,000 bytes would prove nothing.
    const std::string kept = data.addMedia("account-1", "telegram-cloud-document-1-1", 150'000'000);
    const std::string purged =
        data.addMedia("account-2", "telegram-cloud-document-2-1", 250'000'000);
    open();
    std::shared_ptr<UIMenu> menu = openLimitMenu();
    ASSERT_NE(menu, nullptr);
    // Position 1 is the 200 MiB item.
    ASSERT_TRUE(window->chooseMenuAction(menu->children().at(1)));

    SubprocessResult run =
        runSubprocess({KELVANE_TWEAK_HOST, KELVANE_TWEAK_PATH, "sleep:3"}, {"HOME=" + home()}, 30s);

    // Checked before the files, so that a host that failed is reported with its error output and
    // not as a wrong purge.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(filetree::exists(kept));
    EXPECT_FALSE(filetree::exists(purged));
}

}  // namespace

}  // namespace kelvane
