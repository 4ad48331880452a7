#pragma once

// The whole terminal picture: the app's key window on top, then a rule holding a short note,
// then the status lines. Shared by the terminal front end and the script runner, so that a
// script reads the same picture a person sees.

#include <string>

#include "platform/uikit/CGGeometry.h"
#include "sim/ScreenPicture.h"
#include "sim/ScreenRenderer.h"

class HostApp;
class StatusReport;

class SimScreen {
  public:
    SimScreen(HostApp& app, StatusReport& status) : app_(app), status_(status) {}

    // Draws a screen of `columns` by `rows` cells. The window is first given the size of the
    // cells left above the rule and the status lines.
    ScreenPicture draw(int columns, int rows, const std::string& note);

    RenderState& state() { return state_; }

  private:
    HostApp& app_;
    StatusReport& status_;
    RenderState state_;
};
