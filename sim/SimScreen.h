#pragma once

// The whole terminal picture: the app's key window on top, then a rule holding a short note,
// then the status lines. Shared by the terminal front end and the script runner, so that a
// script reads the same picture a person sees.
//
// The window is as wide as the terminal and at least as tall as the rows left above the rule;
// when its content needs more rows (a table's rows lie where the toolkit puts them), the window
// is made that tall and the terminal shows the part of it that holds the focus, scrolling as the
// focus moves. The window is described again only after the app may have changed (invalidate);
// a new picture of the same app, with other scroll positions, focus or status, is drawn from the
// description already taken, and a long text is broken into lines once per width.

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/ScreenNode.h"
#include "sim/ScreenPicture.h"
#include "sim/ScreenRenderer.h"

namespace kelvane {

class FocusTracker;
class HostApp;
class StatusReport;

// The smallest terminal that shows anything; a smaller one shows how large it must be.
inline constexpr int kSmallestColumns = 30;
inline constexpr int kSmallestRows = 8;

class SimScreen {
  public:
    SimScreen(HostApp& app, const StatusReport& status) : app_(app), status_(status) {}

    // The app may have changed: its window is described again for the next picture.
    void invalidate() {
        described_ = false;
        if (onInvalidate_) {
            onInvalidate_();
        }
    }
    // Runs at each invalidate.
    void setOnInvalidate(std::function<void()> observer) { onInvalidate_ = std::move(observer); }
    // Runs with each new description of the window: whether it shows the dimmed overlay of work
    // under way.
    void setOnOverlay(std::function<void(bool)> observer) { onOverlay_ = std::move(observer); }

    // Draws a picture of `columns` by `rows` cells. With a focus, the focus is settled on it,
    // highlighted, and kept in the part of the window shown.
    ScreenPicture draw(int columns, int rows, const std::string& note, FocusTracker* focus);

    RenderState& state() { return state_; }

  private:
    ScreenPicture render(int columns, int windowRows, int shownRows);
    void compose(ScreenPicture& picture, int rows, const std::string& note, FocusTracker* focus);

    HostApp& app_;
    const StatusReport& status_;
    RenderState state_;
    // The window's description, taken when the app last changed.
    std::unique_ptr<ScreenNode> description_;
    bool described_ = false;
    std::function<void()> onInvalidate_;
    std::function<void(bool)> onOverlay_;
    // The rows the window's content needed in the last picture.
    int contentRows_ = 0;
    int windowTop_ = 0;
};

}  // namespace kelvane
