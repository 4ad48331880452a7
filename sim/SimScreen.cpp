#include "sim/SimScreen.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIWindow.h"
#include "sim/FocusTracker.h"
#include "sim/HostApp.h"
#include "sim/StatusReport.h"
#include "sim/Utf8.h"
#include "sim/WordWrap.h"

namespace kelvane {

namespace {

constexpr auto kSpinnerStep = std::chrono::milliseconds(100);
// The window keeps this many rows, when the terminal has them, before status lines are shown.
constexpr int kComfortableWindowRows = 8;

// Whether a dimmed view with a turning spinner in it is shown: the app's sign of work under way
// that the user waits for (the settings screen's Clear Cache).
bool showsWorkOverlay(const ScreenNode& node) {
    if (node.background.starts_with("black")) {
        for (const ScreenNode& child : node.children) {
            if (child.kind == "UIActivityIndicatorView" && child.hasState("animating")) {
                return true;
            }
        }
    }
    for (const ScreenNode& child : node.children) {
        if (showsWorkOverlay(child)) {
            return true;
        }
    }
    return false;
}

// A terminal too small to show anything says how large it must be.
ScreenPicture tooSmall(int columns, int rows) {
    // The window canvas is empty; only the terminal canvas carries the message.
    ScreenPicture picture(ScreenCanvas(0, 0), ScreenCanvas(columns, rows));
    const std::vector<std::string> lines =
        wrapWords("kelvane-sim needs a terminal of at least " + std::to_string(kSmallestColumns) +
                      "x" + std::to_string(kSmallestRows) + "; this one is " +
                      std::to_string(columns) + "x" + std::to_string(rows) + ".",
                  columns);
    // Centered, but starting at row 0 when the message has more lines than the terminal.
    const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        picture.canvas.write(std::max(0, (columns - cellsIn(lines[i])) / 2),
                             top + static_cast<int>(i), lines[i], CellStyle{.bold = true});
    }
    return picture;
}

}  // namespace

ScreenPicture SimScreen::draw(int columns, int rows, const std::string& note, FocusTracker* focus) {
    if (columns < kSmallestColumns || rows < kSmallestRows) {
        return tooSmall(columns, rows);
    }
    const auto now = MainRunLoop::Clock::now();
    std::vector<StatusLine> status = status_.lines(now);
    const int statusRows = static_cast<int>(std::clamp<std::size_t>(
        status.size(), 1,
        static_cast<std::size_t>(std::max(1, rows - 1 - kComfortableWindowRows))));
    const int shownRows = rows - 1 - statusRows;
    state_.spinnerFrame = static_cast<int>((now.time_since_epoch() / kSpinnerStep) % 1000);
    state_.focus = focus != nullptr ? focus->identity() : nullptr;

    ScreenPicture picture = render(columns, std::max(shownRows, contentRows_), shownRows);
    // The content may need another height than the window had: the table's rows lie where the
    // toolkit puts them, whatever the height, so one more picture settles it.
    if (picture.contentRows != contentRows_) {
        contentRows_ = picture.contentRows;
        if (std::max(shownRows, contentRows_) != picture.window.height()) {
            picture = render(columns, std::max(shownRows, contentRows_), shownRows);
        }
    }
    if (focus != nullptr) {
        focus->settle(picture);
        // A menu scrolls to the item the focus moved to.
        const TapTarget* focused = focus->focused(picture);
        if (focus->identity() != state_.focus && focused != nullptr && !focused->shown) {
            state_.focus = focus->identity();
            picture = render(columns, picture.window.height(), shownRows);
            focus->settle(picture);
        }
        state_.focus = focus->identity();
    }
    const std::vector<StatusLine> shown =
        StatusReport::mostImportant(std::move(status), static_cast<std::size_t>(statusRows));
    for (const StatusLine& line : shown) {
        picture.statusLines.push_back(line.text());
    }
    compose(picture, rows, note, focus);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        picture.canvas.write(0, shownRows + 1 + static_cast<int>(i), shown[i].fitted(columns),
                             CellStyle{});
    }
    return picture;
}

ScreenPicture SimScreen::render(int columns, int windowRows, int shownRows) {
    if (app_.resize({columns * kCharacterWidth, windowRows * kLineHeight})) {
        described_ = false;
    }
    windowTop_ = std::clamp(windowTop_, 0, std::max(0, windowRows - shownRows));
    ScreenPicture picture(ScreenCanvas(columns, windowRows), ScreenCanvas(0, 0));
    picture.windowTop = windowTop_;
    picture.shownRows = shownRows;
    if (!described_ || description_ == nullptr) {
        // The old description goes first: it may hold a copy of a long text.
        description_.reset();
        description_ = std::make_unique<ScreenNode>(app_.window()->describeScreen());
        described_ = true;
        if (onOverlay_) {
            onOverlay_(showsWorkOverlay(*description_));
        }
    }
    ScreenRenderer renderer(picture, state_, {0, windowTop_, columns, shownRows});
    renderer.drawWindow(*description_);

    // Forget what belongs to things no longer shown.
    std::erase_if(state_.wrapped, [&renderer](const auto& entry) {
        return !renderer.wrappedTexts().contains(entry.first);
    });
    std::set<const void*> scrolled;
    for (const ScrollRegion& region : picture.scrollRegions) {
        scrolled.insert(region.identity);
    }
    std::erase_if(state_.scrollOffsets,
                  [&scrolled](const auto& entry) { return !scrolled.contains(entry.first); });
    std::erase_if(state_.menuOffsets,
                  [&picture](const auto& entry) { return entry.first != picture.layer; });
    return picture;
}

void SimScreen::compose(ScreenPicture& picture, int rows, const std::string& note,
                        FocusTracker* focus) {
    const int columns = picture.window.width();
    const int windowRows = picture.window.height();
    const int shownRows = picture.shownRows;
    const TapTarget* focused = focus != nullptr ? focus->focused(picture) : nullptr;
    if (focused != nullptr && focused->shown) {
        // All of it in sight: a row with its box.
        const CellRect& area = focused->area;
        windowTop_ = std::max(windowTop_, area.bottom() - shownRows);
        windowTop_ = std::min(windowTop_, area.row);
    }
    windowTop_ = std::clamp(windowTop_, 0, std::max(0, windowRows - shownRows));
    picture.windowTop = windowTop_;

    picture.canvas = ScreenCanvas(columns, rows);
    ScreenCanvas& canvas = picture.canvas;
    canvas.copyRows(picture.window, windowTop_, shownRows, 0);
    if (focused != nullptr && focused->shown) {
        CellRect highlight = focused->highlight;
        highlight.row -= windowTop_;
        canvas.highlight(highlight.intersection({0, 0, columns, shownRows}));
    }
    const CellStyle faint{.dim = true};
    if (windowTop_ > 0) {
        canvas.write(columns - 1, 0, "▲", faint);
    }
    if (windowTop_ + shownRows < windowRows) {
        canvas.write(columns - 1, shownRows - 1, "▼", faint);
    }
    canvas.fill({0, shownRows, columns, 1}, U'─', faint);
    if (!note.empty()) {
        canvas.write(2, shownRows, " " + note + " ", CellStyle{.bold = true});
    }
}

}  // namespace kelvane
