// Clearing the cache from the "Clear Cache" row: the confirmation, then the purge under a
// progress overlay, then the row measured again.

#include <memory>

#include "platform/ExceptionBoundary.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/SharedSelf.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"
#include "ui/Zemry.h"

namespace kelvane {

void Zemry::showCacheConfirmation() {
    auto alert = UIAlertController::alertControllerWithTitle(
        "Clear Cache?", "You sure about it, homie?", UIAlertControllerStyleAlert);
    auto cancel = UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr);
    std::shared_ptr<Zemry> self = sharedSelf(*this);
    auto ok = UIAlertAction::actionWithTitle(
        "OK", UIAlertActionStyleDestructive, [self](const std::shared_ptr<UIAlertAction>&) {
            (void)runAtBoundary([&] { self->clearCacheUnderOverlay(); });
        });
    alert->addAction(cancel);
    alert->addAction(ok);
    presentViewController(alert, true, nullptr);
}

void Zemry::clearCacheUnderOverlay() {
    std::shared_ptr<UIView> root = view();
    // The overlay keeps this frame for as long as it is up; it has no constraints.
    auto overlay = UIView::make(root->bounds());
    overlay->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.6));
    overlay->setTag(kOverlayTag);
    auto spinner = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleLarge);
    spinner->setCenter(overlay->center());
    spinner->startAnimating();
    overlay->addSubview(spinner);
    // Added last, so it lies above the table and takes every touch meant for it.
    root->addSubview(overlay);

    std::shared_ptr<Zemry> self = sharedSelf(*this);
    const bool started = runAtBoundary([&] {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [self]() mutable {
                           // A purge that fails on the way, out of memory, ends there; the
                           // overlay goes all the same.
                           (void)runAtBoundary([&] { self->clearCache(); });
                           (void)runAtBoundary([&] { finishClearing(std::move(self)); });
                       });
    });
    // Out of memory before the purge could start, nothing was cleared: the overlay goes again.
    if (!started) {
        overlay->removeFromSuperview();
    }
}

void Zemry::finishClearing(std::shared_ptr<Zemry> self) {
    // The controller travels on to the main queue, so that it is released on the main thread,
    // with its views.
    dispatch_async(dispatch_get_main_queue(), [self = std::move(self)] {
        (void)runAtBoundary([&] {
            if (std::shared_ptr<UIView> shown = self->view()->viewWithTag(kOverlayTag)) {
                shown->removeFromSuperview();
            }
        });
        (void)runAtBoundary([&] {
            self->tableView()->reloadSections(NSIndexSet::indexSetWithIndex(0),
                                              UITableViewRowAnimationAutomatic);
        });
    });
}

}  // namespace kelvane
