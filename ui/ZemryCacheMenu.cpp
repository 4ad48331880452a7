// The "Max Cache Size" row's limit button and its pull-down menu of cache limits.

#include <array>
#include <memory>
#include <vector>

#include "core/CacheLimit.h"
#include "platform/ExceptionBoundary.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/NSNumber.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIAction.h"
#include "platform/uikit/UIMenu.h"
#include "ui/Zemry.h"

namespace kelvane {

namespace {

// The limits the menu offers, in bytes, ascending: 100 MiB to 900 MiB, then 1 GiB.
constexpr std::array<int64_t, 10> kCacheLimits = {
    104857600, 209715200, 314572800, 419430400, 524288000,
    629145600, 734003200, 838860800, 943718400, 1073741824,
};

}  // namespace

std::shared_ptr<UIButton> Zemry::makeLimitButton() {
    // The limit in force: with nothing stored, the default.
    const auto limit = static_cast<int64_t>(effectiveCacheLimit());
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle(stringWithFormat("%@ \u25BE", formatSize(limit)), UIControlStateNormal);
    button->sizeToFit();
    setCacheMenu(button);
    return button;
}

void Zemry::setCacheMenu(const std::shared_ptr<UIButton>& button) {
    // The raw stored value: with nothing stored no item is marked, although the default applies.
    const int64_t stored = storedCacheLimit();
    // The controller owns the button through its table, so the items hold it weakly.
    std::weak_ptr<Zemry> controller = sharedSelf(*this);
    std::vector<std::shared_ptr<UIAction>> items;
    for (int64_t limit : kCacheLimits) {
        auto item = UIAction::actionWithTitle(
            formatSize(limit), nullptr, "", [controller, limit](const std::shared_ptr<UIAction>&) {
                // A pick that cannot even be held in memory, out of memory, is lost; a failed
                // write is not reported: the value stays in force in this process.
                (void)runAtBoundary([&] {
                    std::shared_ptr<NSUserDefaults> defaults =
                        NSUserDefaults::standardUserDefaults();
                    defaults->setInteger(limit, kCacheLimitKey);
                    (void)defaults->synchronize();
                });
                (void)runAtBoundary([&] {
                    if (std::shared_ptr<Zemry> self = controller.lock()) {
                        self->tableView()->reloadSections(NSIndexSet::indexSetWithIndex(1),
                                                          UITableViewRowAnimationAutomatic);
                    }
                });
            });
        if (limit == stored) {
            item->setValue(NSNumber::numberWithInteger(UIMenuElementStateOn), "state");
        }
        items.push_back(std::move(item));
    }
    button->setMenu(UIMenu::menuWithTitle("Select a Cache Limit", std::move(items)));
    button->setShowsMenuAsPrimaryAction(true);
}

}  // namespace kelvane
