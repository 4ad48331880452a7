#include "ui/Zemry.h"

#include <string>
#include <utility>

#include "platform/ExceptionBoundary.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "ui/CacheSizeText.h"
#include "ui/EdgePinning.h"

namespace kelvane {

namespace {

constexpr const char* kCellIdentifier = "nya";

enum Section : int64_t {
    kClearCacheSection = 0,
    kCacheLimitSection = 1,
    kDebugLogsSection = 2,
};

void showRow(UITableViewCell& cell, std::string text, const std::string& symbol,
             std::shared_ptr<UIColor> tint) {
    cell.textLabel()->setText(std::move(text));
    cell.imageView()->setImage(UIImage::systemImageNamed(symbol));
    cell.imageView()->setTintColor(std::move(tint));
}

// Puts the size, as a label, in place of `spinner`: the accessory that the build of the cell which
// asked for the size put there. A cell rebuilt since (for this row or another) shows a newer
// build, and the late size is not for it.
void showCacheSize(const std::string& size, UITableViewCell& cell,
                   const std::shared_ptr<UIView>& spinner) {
    if (cell.accessoryView() != spinner) {
        return;
    }
    auto label = UILabel::make();
    label->setText(size);
    label->sizeToFit();
    cell.setAccessoryView(label);
}

}  // namespace

std::shared_ptr<Zemry> Zemry::make() {
    return std::make_shared<Zemry>(MadeByMake());
}

// Every method here that the toolkit calls, and every block handed to a queue, ends an exception
// where it came in (ExceptionBoundary.h): out of memory, the step fails, and the screen and the
// host go on.

void Zemry::viewDidLoad() {
    // Out of memory, the screen stays without its table.
    (void)runAtBoundary([this] {
        setTitle("Kelvane");
        setupTableView();
    });
}

void Zemry::setupTableView() {
    std::shared_ptr<UIView> root = view();
    setTableView(UITableView::make(root->bounds(), UITableViewStyleInsetGrouped));
    std::shared_ptr<Zemry> self = sharedSelf(*this);
    tableView_->setDelegate(self);
    tableView_->setDataSource(self);
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(tableView_);
    pinToEdges(tableView_, root);
}

int64_t Zemry::numberOfRowsInSection(const std::shared_ptr<UITableView>& /*tableView*/,
                                     int64_t /*section*/) {
    return 1;
}

int64_t Zemry::numberOfSectionsInTableView(const std::shared_ptr<UITableView>& /*tableView*/) {
    return 3;
}

std::shared_ptr<UITableViewCell> Zemry::cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
    std::shared_ptr<UITableViewCell> cell;
    (void)runAtBoundary([&] {
        cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
        if (cell == nullptr) {
            cell = UITableViewCell::make(UITableViewCellStyleSubtitle, kCellIdentifier);
        }
        buildRow(cell, indexPath.section());
    });
    // The table needs a cell for every row: a row that could not be built whole, out of memory,
    // shows what it has, and one without a cell at all gets a plain one if it can.
    if (cell == nullptr) {
        cell = valueAtBoundary(
            [] { return UITableViewCell::make(UITableViewCellStyleSubtitle, kCellIdentifier); },
            std::shared_ptr<UITableViewCell>());
    }
    return cell;
}

void Zemry::buildRow(const std::shared_ptr<UITableViewCell>& cell, int64_t section) {
    // All rows share one identifier, so a reused cell may come from another row: it starts
    // without that row's accessory.
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    switch (section) {
        case kClearCacheSection: {
            showRow(*cell, "Clear Cache", "trash", UIColor::redColor());
            auto spinner = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleMedium);
            spinner->startAnimating();
            cell->setAccessoryView(spinner);
            showCacheSizeIn(cell, spinner);
            break;
        }
        case kCacheLimitSection:
            showRow(*cell, "Max Cache Size", "gear", UIColor::labelColor());
            cell->setAccessoryView(makeLimitButton());
            break;
        case kDebugLogsSection:
            showRow(*cell, "Check Debug Logs", "text.magnifyingglass", UIColor::labelColor());
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
            break;
        default:
            break;
    }
}

void Zemry::showCacheSizeIn(const std::shared_ptr<UITableViewCell>& cell,
                            const std::shared_ptr<UIView>& spinner) {
    std::shared_ptr<Zemry> self = sharedSelf(*this);
    // Copied into members of their own (a by-copy capture of a const reference stays const, and
    // could then only be copied on, never moved).
    auto measure = [self, cell = cell, spinner = spinner]() mutable {
        (void)runAtBoundary([&] {
            // A measurement that fails on the way, out of memory, shows as a failed one.
            std::string size = valueAtBoundary([&] { return self->getTotalCacheString(); },
                                               std::string(kCacheSizeFailedText));
            // The controller, the cell and the spinner travel on to the main queue, none of
            // them copied, so that they are released on the main thread.
            dispatch_async(dispatch_get_main_queue(),
                           [self = std::move(self), size = std::move(size), cell = std::move(cell),
                            spinner = std::move(spinner)] {
                               (void)runAtBoundary([&] { showCacheSize(size, *cell, spinner); });
                           });
        });
    };
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), std::move(measure));
}

void Zemry::didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                    const NSIndexPath& indexPath) {
    // Out of memory, the confirmation or the viewer does not open; the row is deselected anyway.
    (void)runAtBoundary([&] {
        switch (indexPath.section()) {
            case kClearCacheSection:
                showCacheConfirmation();
                break;
            case kDebugLogsSection:
                showDebugLogs();
                break;
            default:
                break;
        }
    });
    (void)runAtBoundary([&] { tableView->deselectRowAtIndexPath(indexPath, true); });
}

std::string Zemry::getTotalCacheString() const {
    return cacheSizeText(reportCacheSize());
}

}  // namespace kelvane
