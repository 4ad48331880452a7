// The log viewer behind the "Check Debug Logs" row: a snapshot of the diagnostic log, read once
// when the viewer is built.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "log/DiagnosticLog.h"
#include "platform/foundation/UnicodeConversion.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextView.h"
#include "posix/FileTail.h"
#include "ui/EdgePinning.h"
#include "ui/Zemry.h"

namespace kelvane {

namespace {

// The most of the log that the viewer holds: a log larger than this shows its last part. Far
// more than a log holds after years of use, little enough that no file (a huge sparse one, say)
// can exhaust the host's memory.
constexpr std::size_t kLargestShownLog = 256 * 1024 * 1024;

// The log file's text, or of a larger log its last kLargestShownLog bytes from the first line
// that starts in them; none when the file is missing, unreadable, not a regular file, or the
// text is not well-formed UTF-8. Read into one string, which is all the memory it takes.
std::optional<std::string> shownLog(const std::string& path) {
    // One byte more than is shown, to see whether the part shown starts a line.
    auto tail = readFileTail(path, kLargestShownLog + 1);
    if (!tail) {
        return std::nullopt;
    }
    std::string& text = *tail;
    if (text.size() > kLargestShownLog) {
        // The first line that starts in the part: after a line feed that is not its last byte.
        std::size_t start = text.find('\n');
        if (start < text.size() - 1) {
            ++start;
        } else {
            // The part lies within one line: it starts at its first whole character.
            start = 1;
            while (start < text.size() && start < 4 &&
                   (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
                ++start;
            }
        }
        text.erase(0, start);
    }
    if (!isWellFormedUTF8(text)) {
        return std::nullopt;
    }
    return std::move(text);
}

}  // namespace

void Zemry::showDebugLogs() {
    auto viewer = UIViewController::make();
    viewer->setTitle("Debug Logs");
    // None when the file is missing, unreadable or not valid UTF-8.
    std::optional<std::string> logs = shownLog(logFilePath());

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
