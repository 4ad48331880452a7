// The log viewer behind the "Check Debug Logs" row: a snapshot of the diagnostic log, read once
// when the viewer is built.

#include <memory>
#include <optional>
#include <string>

#include "log/DiagnosticLog.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "ui/EdgePinning.h"
#include "ui/Zemry.h"

namespace kelvane {

void Zemry::showDebugLogs() {
    auto viewer = UIViewController::make();
    viewer->setTitle("Debug Logs");
    // None when the file is missing, unreadable or not valid UTF-8.
    std::optional<std::string> logs = stringWithContentsOfFile(logFilePath());

    auto textView = UITextView::make(CGRectZero);
    textView->setText(logs && !logs->empty() ? std::move(*logs) : "No logs found.");
    textView->setEditable(false);
    textView->setSelectable(true);
    textView->setScrollEnabled(true);
    textView->setFont(UIFont::monospacedSystemFontOfSize(13, UIFontWeightRegular));
    textView->setTranslatesAutoresizingMaskIntoConstraints(false);
    textView->setBackgroundColor(UIColor::systemBackgroundColor());
    textView->setTextColor(UIColor::labelColor());

    std::shared_ptr<UIView> root = viewer->view();
    root->addSubview(textView);
    pinToEdges(textView, root);

    if (std::shared_ptr<UINavigationController> navigation = navigationController()) {
        navigation->pushViewController(viewer, true);
    }
}

}  // namespace kelvane
