#include "sim/SimScreen.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/UIWindow.h"
#include "sim/HostApp.h"
#include "sim/StatusReport.h"

namespace {

constexpr auto kSpinnerStep = std::chrono::milliseconds(100);

}  // namespace

ScreenPicture SimScreen::draw(int columns, int rows, const std::string& note) {
    const std::vector<std::string> status = status_.lines();
    const int statusRows = static_cast<int>(status.size()) + 1;
    const int windowRows = std::max(rows - statusRows, 1);
    ScreenPicture picture(ScreenCanvas(columns, std::max(rows, windowRows + statusRows)));

    app_.resize({columns * kCharacterWidth, windowRows * kLineHeight});
    state_.spinnerFrame =
        static_cast<int>((MainRunLoop::Clock::now().time_since_epoch() / kSpinnerStep) % 1000);
    if (app_.window() != nullptr) {
        ScreenRenderer renderer(picture, state_, {0, 0, columns, windowRows});
        renderer.drawWindow(app_.window()->describeScreen());
    }

    // Forget the scroll positions of text views that are gone.
    std::set<const void*> shown;
    for (const ScrollRegion& region : picture.scrollRegions) {
        shown.insert(region.identity);
    }
    std::erase_if(state_.scrollOffsets,
                  [&shown](const auto& entry) { return !shown.contains(entry.first); });

    const CellStyle faint{.dim = true};
    picture.canvas.fill({0, windowRows, columns, 1}, U'─', faint);
    if (!note.empty()) {
        picture.canvas.write(2, windowRows, " " + note + " ", CellStyle{.bold = true});
    }
    for (std::size_t i = 0; i < status.size(); ++i) {
        picture.canvas.write(0, windowRows + 1 + static_cast<int>(i), status[i], CellStyle{});
    }
    return picture;
}
